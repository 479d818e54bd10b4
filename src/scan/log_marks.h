#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mosswick {

// What a block is marked for: the line scanner's items and keywords, the resume skip, which
// passes over the items that cannot be caller headers, or the survey of the whole log, which
// looks at a few kinds of byte besides the ends.
enum class MarksFor { kScan, kSkip, kSurvey };

enum class VectorUnit { kWidest, kBaseline };

// The bulk pass over one block of the callers log, as fast parsers of structured text do it:
// bit masks of the block, bit i of word k standing for byte 64k + i. The item reader then cuts
// items from the end marks, the line scanner tests keywords only where a candidate mark
// stands, and the resume skip passes over stretches without a "#", instead of searching every
// item byte by byte.
struct LogMarks {
  // The bytes that end an unquoted item: comma and carriage return.
  std::vector<std::uint64_t> ends;
  // For the scan and the skip: the bytes that an item must go to the plain reader for: NUL,
  // Ctrl-Z and a line feed that does not follow a carriage return (one that does ends the line
  // with it).
  std::vector<std::uint64_t> specials;
  // For the scan: the bytes where the first two letters of a keyword stand ("ca", "Do", "Up",
  // "Ex", "No", "of"); a pair that the block's last byte begins is not marked.
  std::vector<std::uint64_t> candidates;
  // For the skip: the bytes "#", which a caller header holds at column 8, and double quotes,
  // which may begin a quoted item.
  std::vector<std::uint64_t> hashesAndQuotes;
  // For the survey, besides the ends: every byte it looks at, NUL, a lone line feed, "#",
  // double quotes and the "c" of "ca", where "called at " may begin (as candidates are, not at
  // the block's last byte).
  std::vector<std::uint64_t> events;
  // For the survey: whether the block holds a Ctrl-Z, where the log ends, and how many words
  // of ends are 0.
  bool ctrlZ = false;
  size_t wordsWithoutEnd = 0;

  // Marks the block with the vector unit: the widest the processor has (AVX2 where it has it),
  // or the baseline of its kind (SSE2 on x86-64), which the tests hold to the plain form too.
  void mark(const char* block, size_t size, MarksFor purpose,
            VectorUnit unit = VectorUnit::kWidest);
  // The same, one byte at a time: the reference of the vector forms.
  void markPlainly(const char* block, size_t size, MarksFor purpose);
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
