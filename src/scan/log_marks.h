#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mosswick {

enum class VectorUnit { kWidest, kBaseline };

// The bulk pass over one block of the callers log for the quick scan's survey, as fast parsers
// of structured text do it: bit masks of the block, bit i of word k standing for byte 64k + i.
struct LogMarks {
  // The bytes that end an unquoted item: comma and carriage return.
  std::vector<std::uint64_t> ends;
  // Every byte the survey looks at: NUL, a line feed that does not follow a carriage return
  // (one that does ends the line with it), "#", double quotes and the "c" of "ca", where
  // "called at " may begin (not at the block's last byte, whose pair is not in the block).
  std::vector<std::uint64_t> events;
  // Whether the block holds a Ctrl-Z, where the log ends, and how many words of ends are 0.
  bool ctrlZ = false;
  size_t wordsWithoutEnd = 0;

  // The spaces that must follow the block's bytes for mark(): its kernels read whole words, and
  // one byte past the last.
  static constexpr size_t kPadding = 65;

  // Marks the block with the vector unit: the widest the processor has (AVX2 where it has it),
  // or the baseline of its kind (SSE2 on x86-64), which the tests hold to the plain form too.
  // The block is followed by kPadding spaces.
  void mark(const char* block, size_t size, VectorUnit unit = VectorUnit::kWidest);
  // The same, one byte at a time: the reference of the vector forms.
  void markPlainly(const char* block, size_t size);
};

// The first marked position from `from` up to, not including, `stop`, or stop.
inline size_t nextMark(const std::uint64_t* words, size_t from, size_t stop) {
  while (from < stop) {
    const std::uint64_t bits = words[from >> 6] >> (from & 63);
    if (bits != 0) {
      const size_t hit = from + static_cast<size_t>(__builtin_ctzll(bits));
      return hit < stop ? hit : stop;
    }
    from = (from | 63) + 1;
  }
  return stop;
}

// The last marked position from `from` up to, not including, `stop`, or stop when none is.
inline size_t lastMark(const std::uint64_t* words, size_t from, size_t stop) {
  size_t end = stop;
  while (end > from) {
    const size_t word = (end - 1) >> 6;
    const unsigned used = static_cast<unsigned>(end - word * 64);
    std::uint64_t bits = words[word];
    if (used < 64) bits &= (std::uint64_t{1} << used) - 1;
    if (word * 64 < from) bits &= ~((std::uint64_t{1} << (from - word * 64)) - 1);
    if (bits != 0) return word * 64 + 63 - static_cast<size_t>(__builtin_clzll(bits));
    end = word * 64;
  }
  return stop;
}

}  // namespace mosswick
