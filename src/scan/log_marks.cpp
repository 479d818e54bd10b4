#include "scan/log_marks.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#if MOSSWICK_X86
#include <immintrin.h>
#endif

namespace mosswick {
namespace {

#if MOSSWICK_X86
constexpr size_t kWordsPerChunk = LogMarks::kChunk / 64;

// Appends the places of the word's set bits, the word standing for the bytes from `base`.
inline std::uint32_t* appendPlaces(std::uint32_t* out, std::uint64_t word, size_t base) {
  for (; word != 0; word &= word - 1) {
    *out++ = static_cast<std::uint32_t>(base + static_cast<size_t>(__builtin_ctzll(word)));
  }
  return out;
}

// The kernels compare with each byte value they look for and tell a lone line feed by the byte
// before it, from a load one byte back; the carriage returns that comparison finds are gathered
// for the chunk, not marked. They mark every word of the block, its last one too, over the
// spaces that pad it, which mark nothing, as fast JSON readers pad theirs: the 65th byte a word
// reads is the "a" that the 64th's "c" needs. The AVX2 kernel finds the NUL, Ctrl-Z, "#" and
// double quote by one lookup of the byte's low half; the SSE2 one compares with each in turn. The
// bench's rows "without AVX2" (SSE2) and "without vector marks" (one byte at a time) show what
// they gain; with callgrind on its log of 64 MiB a full scan takes 1.25 instructions a byte, 2.45
// without AVX2 and 23.5 one byte at a time.

// The events of 16 bytes v, given the bytes one after and one before them.
inline std::uint64_t surveySse2Part(__m128i v, __m128i next, __m128i before, __m128i& lineEnds) {
  auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  const __m128i returnBefore = is(before, '\r');
  lineEnds = _mm_or_si128(lineEnds, returnBefore);
  const __m128i rare =
      _mm_or_si128(_mm_or_si128(is(v, '#'), is(v, '"')), _mm_or_si128(is(v, '\0'), is(v, '\x1A')));
  const __m128i loneLineFeed = _mm_andnot_si128(returnBefore, is(v, '\n'));
  const __m128i calledAt = _mm_and_si128(is(v, 'c'), is(next, 'a'));
  const __m128i events = _mm_or_si128(_mm_or_si128(rare, loneLineFeed), calledAt);
  return static_cast<std::uint16_t>(_mm_movemask_epi8(events));
}

inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The events of the 64 bytes at q, given the 16 bytes one before them.
inline std::uint64_t surveySse2Word(const char* q, __m128i before, __m128i& lineEnds) {
  const std::uint64_t a = surveySse2Part(load16(q), load16(q + 1), before, lineEnds);
  const std::uint64_t b = surveySse2Part(load16(q + 16), load16(q + 17), load16(q + 15), lineEnds);
  const std::uint64_t c = surveySse2Part(load16(q + 32), load16(q + 33), load16(q + 31), lineEnds);
  const std::uint64_t d = surveySse2Part(load16(q + 48), load16(q + 49), load16(q + 47), lineEnds);
  return a | b << 16 | c << 32 | d << 48;
}

std::uint32_t* surveySse2(const char* block, size_t words, LogMarks& marks) {
  std::uint32_t* out = marks.events.get();
  for (size_t chunk = 0, w = 0; w < words; ++chunk) {
    const size_t stop = std::min(words, w + kWordsPerChunk);
    __m128i lineEnds = _mm_setzero_si128();
    if (w == 0) {
      // Before the block's first byte stands none: a NUL in its place is no carriage return.
      out = appendPlaces(out, surveySse2Word(block, _mm_slli_si128(load16(block), 1), lineEnds), 0);
      ++w;
    }
    for (size_t at = w * 64; at < stop * 64; at += 64) {
      const char* q = block + at;
      out = appendPlaces(out, surveySse2Word(q, load16(q - 1), lineEnds), at);
    }
    w = stop;
    marks.lineEnds[chunk] = _mm_movemask_epi8(lineEnds) != 0;
  }
  return out;
}

__attribute__((target("avx2"))) inline __m256i equalBytes(__m256i x, char c) {
  return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}

__attribute__((target("avx2"))) inline __m256i load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The table for a set whose members differ in their low four bits: its members in the places
// of their low four bits, and in the other places a byte of other low four bits, which nothing
// below 128 matches.
constexpr std::array<char, 16> memberTable(std::string_view members) {
  std::array<char, 16> table{};
  for (int low = 0; low < 16; ++low) table[static_cast<size_t>(low)] = static_cast<char>(low + 1);
  for (const char c : members) table[static_cast<unsigned char>(c) & 15] = c;
  return table;
}

constexpr std::array<char, 16> kRareTable = memberTable(std::string_view("#\"\0\x1A", 4));

// The events of 32 bytes v, given the bytes one after and one before them. The rare bytes are
// those equal to the member of the table in the place of their low four bits (a byte with the
// high bit set is compared with 0 and is none).
__attribute__((target("avx2"))) inline std::uint64_t surveyAvx2Part(__m256i v, __m256i next,
                                                                    __m256i before,
                                                                    __m256i& lineEnds,
                                                                    __m256i rareTable) {
  const __m256i returnBefore = equalBytes(before, '\r');
  lineEnds = _mm256_or_si256(lineEnds, returnBefore);
  const __m256i rare = _mm256_cmpeq_epi8(v, _mm256_shuffle_epi8(rareTable, v));
  const __m256i loneLineFeed = _mm256_andnot_si256(returnBefore, equalBytes(v, '\n'));
  const __m256i calledAt = _mm256_and_si256(equalBytes(v, 'c'), equalBytes(next, 'a'));
  const __m256i events = _mm256_or_si256(_mm256_or_si256(rare, loneLineFeed), calledAt);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(events));
}

// The events of the 64 bytes at q, given the 32 bytes one before them.
__attribute__((target("avx2"))) inline std::uint64_t surveyAvx2Word(const char* q, __m256i before,
                                                                    __m256i& lineEnds,
                                                                    __m256i rareTable) {
  const std::uint64_t low = surveyAvx2Part(load32(q), load32(q + 1), before, lineEnds, rareTable);
  const std::uint64_t high =
      surveyAvx2Part(load32(q + 32), load32(q + 33), load32(q + 31), lineEnds, rareTable);
  return low | high << 32;
}

// The same for a word the AVX2 kernel made: two places are written whatever the word holds (in
// a log of the host's lines a word seldom holds more), so that only a word of more takes a
// branch, which is then seldom mispredicted, where a branch for each word with none is often.
__attribute__((target("avx2,bmi,popcnt"))) inline std::uint32_t* appendPlacesAvx2(
    std::uint32_t* out, std::uint64_t word, size_t base) {
  const auto count = static_cast<size_t>(_mm_popcnt_u64(word));
  out[0] = static_cast<std::uint32_t>(base + _tzcnt_u64(word));
  word = _blsr_u64(word);
  out[1] = static_cast<std::uint32_t>(base + _tzcnt_u64(word));
  if (count > 2) [[unlikely]] {
    return appendPlaces(out + 2, _blsr_u64(word), base);
  }
  return out + count;
}

__attribute__((target("avx2,bmi,popcnt"))) std::uint32_t* surveyAvx2(const char* block,
                                                                     size_t words,
                                                                     LogMarks& marks) {
  std::uint32_t* out = marks.events.get();
  const __m256i rareTable = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRareTable.data())));
  for (size_t chunk = 0, w = 0; w < words; ++chunk) {
    const size_t stop = std::min(words, w + kWordsPerChunk);
    __m256i lineEnds = _mm256_setzero_si256();
    if (w == 0) {
      // Before the block's first byte stands none: the bytes moved up by one, a NUL in front,
      // which is no carriage return.
      const __m256i v = load32(block);
      const __m256i before = _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
      out = appendPlacesAvx2(out, surveyAvx2Word(block, before, lineEnds, rareTable), 0);
      ++w;
    }
    for (size_t at = w * 64; at < stop * 64; at += 64) {
      const char* q = block + at;
      out = appendPlacesAvx2(out, surveyAvx2Word(q, load32(q - 1), lineEnds, rareTable), at);
    }
    w = stop;
    marks.lineEnds[chunk] = !_mm256_testz_si256(lineEnds, lineEnds);
  }
  return out;
}

using Kernel = std::uint32_t* (*)(const char*, size_t, LogMarks&);

Kernel kernelFor(VectorUnit unit) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("popcnt");
  return avx2 && unit == VectorUnit::kWidest ? surveyAvx2 : surveySse2;
}
#endif

// Marks the bytes one at a time. A line feed right after a carriage return ends the line with
// it; one at the start of the block counts as lone, as nothing is known before it.
std::uint32_t* markByteByByte(const char* block, size_t size, LogMarks& marks) {
  std::uint32_t* out = marks.events.get();
  std::uint8_t* const lineEnds = marks.lineEnds.data();
  bool afterReturn = false;
  for (size_t i = 0; i < size; ++i) {
    const char b = block[i];
    const bool loneLineFeed = b == '\n' && !afterReturn;
    const bool calledAt = b == 'c' && i + 1 < size && block[i + 1] == 'a';
    if (b == '\0' || b == '\x1A' || b == '#' || b == '"' || loneLineFeed || calledAt) {
      *out++ = static_cast<std::uint32_t>(i);
    }
    afterReturn = b == '\r';
    if (afterReturn) lineEnds[(i + 1) / LogMarks::kChunk] = 1;
  }
  return out;
}

}  // namespace

// Room for an event at every byte, the two places the AVX2 kernel writes past the last, and the
// place past every byte after them.
void LogMarks::makeRoom(size_t size) {
  if (eventRoom_ < size + 3) {
    eventRoom_ = size + 3;
    events = std::make_unique_for_overwrite<std::uint32_t[]>(eventRoom_);
  }
  lineEnds.assign(size / kChunk + 1, 0);
}

void LogMarks::markPlainly(const char* block, size_t size) {
  makeRoom(size);
  endEvents(markByteByByte(block, size, *this));
}

void LogMarks::mark(const char* block, size_t size, [[maybe_unused]] VectorUnit unit) {
  makeRoom(size);
#if MOSSWICK_X86
  endEvents(kernelFor(unit)(block, size / 64 + 1, *this));
#else
  endEvents(markByteByByte(block, size, *this));
#endif
}

void LogMarks::endEvents(std::uint32_t* end) {
  eventCount = static_cast<size_t>(end - events.get());
  *end = kPastEvery;
}

}  // namespace mosswick
