#include "scan/log_marks.h"

#include <algorithm>
#include <array>
#include <string_view>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define MOSSWICK_X86 1
#endif

namespace mosswick {
namespace {

constexpr size_t kWordsPerChunk = LogMarks::kChunk / 64;

#if MOSSWICK_X86
// The kernels compare with each byte value they look for and tell a lone line feed by the byte
// before it, from a load one byte back; the carriage returns that comparison finds are gathered
// for the chunk, not marked. They mark every word of the block, its last one too, over the
// spaces that pad it, which mark nothing, as fast JSON readers pad theirs: the 65th byte a word
// reads is the "a" that the 64th's "c" needs. The AVX2 kernel finds the NUL, Ctrl-Z, "#" and
// double quote by one lookup of the byte's low half; the SSE2 one compares with each in turn. The
// bench's rows "without AVX2" (SSE2) and "without vector marks" (one byte at a time) show what
// they gain; with callgrind on its log of 64 MiB a full scan takes 1.27 instructions a byte, 2.63
// without AVX2 and 19.8 one byte at a time.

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

void surveySse2(const char* block, LogMarks& marks) {
  const size_t words = marks.events.size() - 1;
  for (size_t chunk = 0, w = 0; w < words; ++chunk) {
    const size_t stop = std::min(words, w + kWordsPerChunk);
    __m128i lineEnds = _mm_setzero_si128();
    if (w == 0) {
      // Before the block's first byte stands none: a NUL in its place is no carriage return.
      marks.events[w++] = surveySse2Word(block, _mm_slli_si128(load16(block), 1), lineEnds);
    }
    for (; w < stop; ++w) {
      const char* q = block + w * 64;
      marks.events[w] = surveySse2Word(q, load16(q - 1), lineEnds);
    }
    marks.lineEnds[chunk] = _mm_movemask_epi8(lineEnds) != 0;
  }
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

__attribute__((target("avx2"))) void surveyAvx2(const char* block, LogMarks& marks) {
  std::uint64_t* events = marks.events.data();
  const size_t words = marks.events.size() - 1;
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
      events[w++] = surveyAvx2Word(block, before, lineEnds, rareTable);
    }
    // Two words a round: the count and the test of every other word are saved.
#pragma GCC unroll 2
    for (; w < stop; ++w) {
      const char* q = block + w * 64;
      events[w] = surveyAvx2Word(q, load32(q - 1), lineEnds, rareTable);
    }
    marks.lineEnds[chunk] = !_mm256_testz_si256(lineEnds, lineEnds);
  }
}

using Kernel = void (*)(const char*, LogMarks&);

Kernel kernelFor(VectorUnit unit) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && unit == VectorUnit::kWidest ? surveyAvx2 : surveySse2;
}
#endif

// Words for the block's bytes and the one after them, and one of none after those: a search for
// the next mark may be ended by one put there.
void resize(LogMarks& marks, size_t size) {
  marks.events.resize(size / 64 + 2);
  marks.events.back() = 0;
  marks.lineEnds.assign(size / LogMarks::kChunk + 1, 0);
}

// Marks the bytes one at a time. A line feed right after a carriage return ends the line with
// it; one at the start of the block counts as lone, as nothing is known before it.
void markByteByByte(const char* block, size_t size, LogMarks& marks) {
  std::fill(marks.events.begin(), marks.events.end(), 0);
  for (size_t i = 0; i < size; ++i) {
    const char b = block[i];
    const bool afterReturn = i > 0 && block[i - 1] == '\r';
    const bool loneLineFeed = b == '\n' && !afterReturn;
    const bool calledAt = b == 'c' && i + 1 < size && block[i + 1] == 'a';
    if (b == '\0' || b == '\x1A' || b == '#' || b == '"' || loneLineFeed || calledAt) {
      marks.events[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    if (b == '\r') marks.lineEnds[(i + 1) / LogMarks::kChunk] = 1;
  }
}

}  // namespace

void LogMarks::markPlainly(const char* block, size_t size) {
  resize(*this, size);
  markByteByByte(block, size, *this);
}

void LogMarks::mark(const char* block, size_t size, [[maybe_unused]] VectorUnit unit) {
  resize(*this, size);
#if MOSSWICK_X86
  kernelFor(unit)(block, *this);
#else
  markByteByByte(block, size, *this);
#endif
}

}  // namespace mosswick
