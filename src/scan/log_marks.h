#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mosswick {

enum class VectorUnit { kWidest, kBaseline };

// Whether the processor this is built for has vector forms of the marks (x86-64). Marked one
// byte at a time, a block costs more than reading its items does: with callgrind on the bench's
// log of 64 MiB a full scan takes 23.5 instructions a byte that way, 12.3 item by item.
#if defined(__x86_64__) || defined(_M_X64)
#define MOSSWICK_X86 1
inline constexpr bool kVectorMarksBuilt = true;
#else
inline constexpr bool kVectorMarksBuilt = false;
#endif

// The bulk pass over one block of the callers log for the quick scan's survey, as fast parsers
// of structured text do it: the places of the few bytes the survey looks at, in their order,
// made from a bit mask of each 64 bytes without a branch for each.
struct LogMarks {
  // The bytes a line end is looked for in, together: how long an item may be is bounded by
  // them, and only in a log without a line end for some 28 KB does that need more.
  static constexpr size_t kChunk = 2048;

  // Every byte the survey looks at: NUL, Ctrl-Z, where the log ends, a line feed that does not
  // follow a carriage return (one that does ends the line with it), "#", double quotes and the
  // "c" of "ca", where "called at " may begin (not at the block's last byte, whose pair is not
  // in the block). eventCount of them, followed by kPastEvery, which ends a search.
  static constexpr std::uint32_t kPastEvery = ~std::uint32_t{0};
  std::unique_ptr<std::uint32_t[]> events;
  size_t eventCount = 0;
  // For each chunk, whether a carriage return stands in it or at the byte before it: chunk k
  // holds one when a byte j with (j + 1) / kChunk == k is one.
  std::vector<std::uint8_t> lineEnds;

  // The spaces that must follow the block's bytes for mark(): its kernels read whole words, and
  // one byte past the last.
  static constexpr size_t kPadding = 65;

  // Marks the block with the vector unit: the widest the processor has (AVX2 where it has it),
  // or the baseline of its kind (SSE2 on x86-64), which the tests hold to the plain form too.
  // The block is followed by kPadding spaces.
  void mark(const char* block, size_t size, VectorUnit unit = VectorUnit::kWidest);
  // The same, one byte at a time: the reference of the vector forms.
  void markPlainly(const char* block, size_t size);

  // The events found, as a list.
  std::vector<std::uint32_t> eventList() const { return {events.get(), events.get() + eventCount}; }

 private:
  void makeRoom(size_t size);
  void endEvents(std::uint32_t* end);
  size_t eventRoom_ = 0;
};

}  // namespace mosswick
