#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mosswick {

// The bulk pass over one block of the callers log, as fast parsers of structured text do it:
// three bit masks of the block, bit i of word k standing for byte 64k + i. The item reader then
// cuts items from the end marks and the line scanner tests keywords only where a candidate
// mark stands, instead of searching every item byte by byte.
struct LogMarks {
  // The bytes that end an unquoted item: comma and carriage return.
  std::vector<std::uint64_t> ends;
  // The bytes that an item must go to the plain reader for: line feed, NUL and Ctrl-Z.
  std::vector<std::uint64_t> specials;
  // The bytes where the first two letters of a keyword stand ("ca", "Do", "Up", "Ex", "No",
  // "of"); a pair that the block's last byte begins is not marked.
  std::vector<std::uint64_t> candidates;

  // Marks the block, with the widest vector unit the processor has.
  void mark(const char* block, size_t size);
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

}  // namespace mosswick
