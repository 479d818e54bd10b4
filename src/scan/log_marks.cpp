#include "scan/log_marks.h"

#include <array>
#include <string_view>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define MOSSWICK_X86 1
#endif

namespace mosswick {
namespace {

#if MOSSWICK_X86
// The kernels compare with each byte value they look for, tell a lone line feed by the byte
// before it, from a load one byte back, and note whether the block holds a Ctrl-Z, which the
// plain reader's source looks for in a pass of its own. They mark every word of the block, its
// last one too, over the spaces that pad it, which mark nothing, as fast JSON readers pad
// theirs: the 65th byte a word reads is the "a" that the 64th's "c" needs. The AVX2 kernel finds
// the item ends, and the NUL, "#" and double quote, each by one lookup of the byte's low half;
// the SSE2 one compares with each in turn. The bench's rows "without AVX2" (SSE2) and "without
// vector marks" (one byte at a time) show what they gain; with callgrind on its log of 64 MiB a
// full scan takes 1.79 instructions a byte, 3.36 without AVX2 and 33 one byte at a time.
struct SurveyBits {
  std::uint64_t ends;
  std::uint64_t events;
};

// The marks of 16 bytes v, given the bytes one after and one before them.
inline SurveyBits surveySse2Part(__m128i v, __m128i next, __m128i before, __m128i& ctrlZs) {
  auto bits = [](__m128i x) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(x)));
  };
  auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  ctrlZs = _mm_or_si128(ctrlZs, is(v, '\x1A'));
  const __m128i rare =
      _mm_or_si128(_mm_or_si128(is(v, '#'), is(v, '"')),
                   _mm_or_si128(is(v, '\0'), _mm_andnot_si128(is(before, '\r'), is(v, '\n'))));
  const std::uint64_t ends = bits(_mm_or_si128(is(v, ','), is(v, '\r')));
  return {ends, bits(_mm_or_si128(rare, _mm_and_si128(is(v, 'c'), is(next, 'a'))))};
}

inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void surveySse2(const char* block, LogMarks& marks) {
  __m128i ctrlZs = _mm_setzero_si128();
  for (size_t at = 0; at < marks.ends.size() * 64; at += 64) {
    const char* q = block + at;
    const __m128i v = load16(q);
    // Before the block's first byte stands none: a NUL in its place is no carriage return.
    const __m128i before = at == 0 ? _mm_slli_si128(v, 1) : load16(q - 1);
    const SurveyBits a = surveySse2Part(v, load16(q + 1), before, ctrlZs);
    const SurveyBits b = surveySse2Part(load16(q + 16), load16(q + 17), load16(q + 15), ctrlZs);
    const SurveyBits c = surveySse2Part(load16(q + 32), load16(q + 33), load16(q + 31), ctrlZs);
    const SurveyBits d = surveySse2Part(load16(q + 48), load16(q + 49), load16(q + 47), ctrlZs);
    const std::uint64_t ends = a.ends | b.ends << 16 | c.ends << 32 | d.ends << 48;
    marks.ends[at >> 6] = ends;
    marks.events[at >> 6] = a.events | b.events << 16 | c.events << 32 | d.events << 48;
    marks.wordsWithoutEnd += ends == 0 ? 1 : 0;
  }
  marks.ctrlZ = marks.ctrlZ || _mm_movemask_epi8(ctrlZs) != 0;
}

__attribute__((target("avx2"))) inline __m256i equalBytes(__m256i x, char c) {
  return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}

__attribute__((target("avx2"))) inline std::uint64_t byteBits(__m256i x) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(x)));
}

__attribute__((target("avx2"))) inline __m256i load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The bytes of v that are one of a set whose members differ in their low four bits: each is
// compared with the member of its low four bits, from a table of 16 (a byte with the high bit
// set is compared with 0 and is none).
__attribute__((target("avx2"))) inline __m256i memberBytes(__m256i v, __m256i table) {
  return _mm256_cmpeq_epi8(v, _mm256_shuffle_epi8(table, v));
}

// The table for a set: its members in the places of their low four bits, and in the other
// places a byte of other low four bits, which nothing below 128 matches.
constexpr std::array<char, 16> memberTable(std::string_view members) {
  std::array<char, 16> table{};
  for (int low = 0; low < 16; ++low) table[static_cast<size_t>(low)] = static_cast<char>(low + 1);
  for (const char c : members) table[static_cast<unsigned char>(c) & 15] = c;
  return table;
}

__attribute__((target("avx2"))) inline __m256i broadcastTable(const std::array<char, 16>& t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data())));
}

constexpr std::array<char, 16> kEndTable = memberTable(",\r");
constexpr std::array<char, 16> kRareTable = memberTable(std::string_view("#\"\0", 3));

// The marks of 32 bytes v, given the bytes one after and one before them.
__attribute__((target("avx2"))) inline SurveyBits surveyAvx2Part(__m256i v, __m256i next,
                                                                 __m256i before, __m256i& ctrlZs,
                                                                 __m256i endTable,
                                                                 __m256i rareTable) {
  ctrlZs = _mm256_or_si256(ctrlZs, equalBytes(v, '\x1A'));
  const __m256i loneLineFeed = _mm256_andnot_si256(equalBytes(before, '\r'), equalBytes(v, '\n'));
  const __m256i calledAt = _mm256_and_si256(equalBytes(v, 'c'), equalBytes(next, 'a'));
  const __m256i events =
      _mm256_or_si256(_mm256_or_si256(memberBytes(v, rareTable), loneLineFeed), calledAt);
  return {byteBits(memberBytes(v, endTable)), byteBits(events)};
}

__attribute__((target("avx2"))) void surveyAvx2(const char* block, LogMarks& marks) {
  std::uint64_t* ends = marks.ends.data();
  std::uint64_t* events = marks.events.data();
  __m256i ctrlZs = _mm256_setzero_si256();
  const __m256i endTable = broadcastTable(kEndTable);
  const __m256i rareTable = broadcastTable(kRareTable);
  size_t withoutEnd = 0;
  for (size_t at = 0; at < marks.ends.size() * 64; at += 64) {
    const char* q = block + at;
    const __m256i v = load32(q);
    // Before the block's first byte stands none: the bytes of v moved up by one, a NUL in front,
    // which is no carriage return.
    const __m256i before =
        at == 0 ? _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15) : load32(q - 1);
    const SurveyBits low = surveyAvx2Part(v, load32(q + 1), before, ctrlZs, endTable, rareTable);
    const SurveyBits high =
        surveyAvx2Part(load32(q + 32), load32(q + 33), load32(q + 31), ctrlZs, endTable, rareTable);
    const std::uint64_t word = low.ends | high.ends << 32;
    ends[at >> 6] = word;
    events[at >> 6] = low.events | high.events << 32;
    withoutEnd += word == 0 ? 1 : 0;
  }
  marks.wordsWithoutEnd += withoutEnd;
  marks.ctrlZ = marks.ctrlZ || byteBits(ctrlZs) != 0;
}

using Kernel = void (*)(const char*, LogMarks&);

Kernel kernelFor(VectorUnit unit) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && unit == VectorUnit::kWidest ? surveyAvx2 : surveySse2;
}
#endif

// Words enough for the block and one more, so that a search may look at the word after it.
void resize(LogMarks& marks, size_t size) {
  marks.ctrlZ = false;
  marks.wordsWithoutEnd = 0;
  const size_t words = size / 64 + 1;
  marks.ends.resize(words);
  marks.events.resize(words);
}

// Marks the bytes one at a time. A line feed right after a carriage return ends the line with
// it; one at the start of the block counts as lone, as nothing is known before it.
void markByteByByte(const char* block, size_t size, LogMarks& marks) {
  bool afterReturn = false;
  for (size_t w = 0; w < marks.ends.size(); ++w) {
    std::uint64_t ends = 0;
    std::uint64_t events = 0;
    for (size_t i = w * 64; i < size && i < w * 64 + 64; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << (i & 63);
      const char b = block[i];
      if (b == ',' || b == '\r') ends |= bit;
      const bool loneLineFeed = b == '\n' && !afterReturn;
      const bool calledAt = b == 'c' && i + 1 < size && block[i + 1] == 'a';
      if (b == '\0' || b == '#' || b == '"' || loneLineFeed || calledAt) events |= bit;
      if (b == '\x1A') marks.ctrlZ = true;
      afterReturn = b == '\r';
    }
    marks.ends[w] = ends;
    marks.events[w] = events;
    marks.wordsWithoutEnd += ends == 0 ? 1 : 0;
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
