#include "scan/log_marks.h"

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
// theirs: the 65th byte a word reads is the "a" that the 64th's "c" needs. Measured with
// callgrind on the bench's log: 0.8 instructions a byte, where table lookups of each byte's two
// halves, which kept the line feeds and NULs apart, took 1.7.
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

// The marks of 32 bytes v, given the bytes one after and one before them.
__attribute__((target("avx2"))) inline SurveyBits surveyAvx2Part(__m256i v, __m256i next,
                                                                 __m256i before, __m256i& ctrlZs) {
  ctrlZs = _mm256_or_si256(ctrlZs, equalBytes(v, '\x1A'));
  const __m256i loneLineFeed = _mm256_andnot_si256(equalBytes(before, '\r'), equalBytes(v, '\n'));
  const __m256i rare = _mm256_or_si256(_mm256_or_si256(equalBytes(v, '#'), equalBytes(v, '"')),
                                       _mm256_or_si256(equalBytes(v, '\0'), loneLineFeed));
  const std::uint64_t ends = byteBits(_mm256_or_si256(equalBytes(v, ','), equalBytes(v, '\r')));
  const __m256i calledAt = _mm256_and_si256(equalBytes(v, 'c'), equalBytes(next, 'a'));
  return {ends, byteBits(_mm256_or_si256(rare, calledAt))};
}

__attribute__((target("avx2"))) void surveyAvx2(const char* block, LogMarks& marks) {
  std::uint64_t* ends = marks.ends.data();
  std::uint64_t* events = marks.events.data();
  __m256i ctrlZs = _mm256_setzero_si256();
  size_t withoutEnd = 0;
  for (size_t at = 0; at < marks.ends.size() * 64; at += 64) {
    const char* q = block + at;
    const __m256i v = load32(q);
    // Before the block's first byte stands none: the bytes of v moved up by one, a NUL in front,
    // which is no carriage return.
    const __m256i before =
        at == 0 ? _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15) : load32(q - 1);
    const SurveyBits low = surveyAvx2Part(v, load32(q + 1), before, ctrlZs);
    const SurveyBits high = surveyAvx2Part(load32(q + 32), load32(q + 33), load32(q + 31), ctrlZs);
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
