#include "scan/log_marks.h"

#include "scan/keywords.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define MOSSWICK_X86 1
#endif

namespace mosswick {
namespace {

// The vector kernels compare with the keywords' letters, and their tables are built for these
// pairs; the plain form takes them from the keyword table, against which the tests hold the
// kernels.
static_assert(startsKeyword('c', 'a') && startsKeyword('D', 'o') && startsKeyword('U', 'p') &&
                  startsKeyword('E', 'x') && startsKeyword('N', 'o') && startsKeyword('o', 'f') &&
                  kKeywords.size() == 6,
              "the kernels' pairs are the keywords' first two letters");

constexpr bool isSurvey(MarksFor purpose) {
  return purpose == MarksFor::kSurvey;
}

// The byte classes of one 64-byte word as a kernel finds them.
struct WordClasses {
  std::uint64_t ends = 0;
  std::uint64_t carriageReturns = 0;
  std::uint64_t lineFeeds = 0;
  std::uint64_t nulsAndCtrlZs = 0;
  std::uint64_t hashesAndQuotes = 0;
  std::uint64_t candidates = 0;
};

// Stores a word's marks. A line feed right after a carriage return ends the line with it and is
// no special, so that specials are rare; one at the start of the block counts as special, as
// nothing is known before it.
template <MarksFor kFor>
[[gnu::always_inline]] inline void store(LogMarks& marks, size_t word, const WordClasses& c,
                                         std::uint64_t& returnBefore) {
  const std::uint64_t afterReturn = (c.carriageReturns << 1) | returnBefore;
  returnBefore = c.carriageReturns >> 63;
  const std::uint64_t specials = (c.lineFeeds & ~afterReturn) | c.nulsAndCtrlZs;
  marks.ends[word] = c.ends;
  if constexpr (kFor == MarksFor::kScan) {
    marks.specials[word] = specials;
    marks.candidates[word] = c.candidates;
  } else if constexpr (kFor == MarksFor::kSkip) {
    marks.specials[word] = specials;
    marks.hashesAndQuotes[word] = c.hashesAndQuotes;
  } else {
    marks.events[word] = specials | c.hashesAndQuotes | c.candidates;
    marks.wordsWithoutEnd += c.ends == 0 ? 1 : 0;
  }
}

#if MOSSWICK_X86
// The kernels mark 64 bytes a word while 65 bytes are readable, the 65th being the second
// letter of a pair that the 64th begins; they give where they stopped.
template <MarksFor kFor>
size_t markSse2(const char* block, size_t size, LogMarks& marks) {
  auto bits = [](__m128i x) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(x)));
  };
  std::uint64_t returnBefore = 0;
  size_t at = 0;
  for (; at + 65 <= size; at += 64) {
    WordClasses c;
    for (int part = 0; part < 4; ++part) {
      const char* q = block + at + static_cast<size_t>(16 * part);
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      auto is = [&v](char x) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(x)); };
      auto nextIs = [&n](char x) { return _mm_cmpeq_epi8(n, _mm_set1_epi8(x)); };
      const __m128i cr = is('\r');
      const int shift = 16 * part;
      c.ends |= bits(_mm_or_si128(is(','), cr)) << shift;
      c.lineFeeds |= bits(is('\n')) << shift;
      c.nulsAndCtrlZs |= bits(_mm_or_si128(is('\0'), is('\x1A'))) << shift;
      if constexpr (kFor == MarksFor::kScan) {
        // "Do" and "No" share their second letter.
        const __m128i pairs =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(is('c'), nextIs('a')),
                                      _mm_and_si128(_mm_or_si128(is('D'), is('N')), nextIs('o'))),
                         _mm_or_si128(_mm_or_si128(_mm_and_si128(is('U'), nextIs('p')),
                                                   _mm_and_si128(is('E'), nextIs('x'))),
                                      _mm_and_si128(is('o'), nextIs('f'))));
        c.candidates |= bits(pairs) << shift;
      } else {
        c.hashesAndQuotes |= bits(_mm_or_si128(is('#'), is('"'))) << shift;
      }
      c.carriageReturns |= bits(cr) << shift;
    }
    store<kFor>(marks, at >> 6, c, returnBefore);
  }
  return at;
}

// AVX2 classifies each byte at once by two table lookups, one on each half of the byte, whose
// bits meet only for the bytes of the class (the tables are exact: no byte outside a class has
// both halves' bits): the item ends, specials, hashes and quotes of a byte, the first letter of
// a pair, and the second letter that the next byte would need. Measured with callgrind on the
// bench's log: some two thirds of the instructions of comparing with each byte value in turn.
template <MarksFor kFor>
__attribute__((target("avx2"))) size_t markAvx2(const char* block, size_t size, LogMarks& marks) {
  // Bit 0 ',' (2C), bit 1 CR (0D), bit 2 LF (0A), bit 3 NUL (00), bit 4 '#' (23),
  // bit 5 '"' (22), bit 6 Ctrl-Z (1A).
  const __m256i classLow = _mm256_setr_epi8(8, 0, 32, 16, 0, 0, 0, 0, 0, 0, 68, 0, 1, 2, 0, 0, 8, 0,
                                            32, 16, 0, 0, 0, 0, 0, 0, 68, 0, 1, 2, 0, 0);
  const __m256i classHigh = _mm256_setr_epi8(14, 64, 49, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14,
                                             64, 49, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // First letters: bit 0 'c' (63), bit 1 'D' and 'N' (44, 4E), bit 2 'U' (55), bit 3 'E' (45),
  // bit 4 'o' (6F).
  const __m256i firstLow = _mm256_setr_epi8(0, 0, 0, 1, 2, 12, 0, 0, 0, 0, 0, 0, 0, 0, 2, 16, 0, 0,
                                            0, 1, 2, 12, 0, 0, 0, 0, 0, 0, 0, 0, 2, 16);
  const __m256i firstHigh = _mm256_setr_epi8(0, 0, 0, 0, 10, 4, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 10, 4, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // The second letter each first letter needs, on the same bits: 'a' (61), 'o' (6F), 'p' (70),
  // 'x' (78), 'f' (66).
  const __m256i secondLow = _mm256_setr_epi8(4, 1, 0, 0, 0, 0, 16, 0, 8, 0, 0, 0, 0, 0, 0, 2, 4, 1,
                                             0, 0, 0, 0, 16, 0, 8, 0, 0, 0, 0, 0, 0, 2);
  const __m256i secondHigh = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 19, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 19, 12, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i lowNibble = _mm256_set1_epi8(0x0F);
  const __m256i toSign = _mm256_set1_epi8(0x7F);
  // The bytes whose class holds one of the bits, as a mask: a class of 1 to 0x7F plus 0x7F
  // sets the sign bit that movemask takes.
  auto having = [&toSign](__m256i classes, char classBits) __attribute__((target("avx2"))) {
    const __m256i some = _mm256_and_si256(classes, _mm256_set1_epi8(classBits));
    return static_cast<std::uint64_t>(
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_add_epi8(some, toSign))));
  };
  std::uint64_t returnBefore = 0;
  size_t at = 0;
  for (; at + 65 <= size; at += 64) {
    WordClasses c;
    for (int part = 0; part < 2; ++part) {
      const char* q = block + at + static_cast<size_t>(32 * part);
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
      const __m256i vLow = _mm256_and_si256(v, lowNibble);
      const __m256i vHigh = _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibble);
      const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(classLow, vLow),
                                               _mm256_shuffle_epi8(classHigh, vHigh));
      const int shift = 32 * part;
      c.ends |= having(classes, 3) << shift;
      c.lineFeeds |= having(classes, 4) << shift;
      c.nulsAndCtrlZs |= having(classes, 72) << shift;
      if constexpr (kFor == MarksFor::kScan) {
        const __m256i nLow = _mm256_and_si256(n, lowNibble);
        const __m256i nHigh = _mm256_and_si256(_mm256_srli_epi16(n, 4), lowNibble);
        const __m256i pairs =
            _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(firstLow, vLow),
                                              _mm256_shuffle_epi8(firstHigh, vHigh)),
                             _mm256_and_si256(_mm256_shuffle_epi8(secondLow, nLow),
                                              _mm256_shuffle_epi8(secondHigh, nHigh)));
        c.candidates |= having(pairs, 31) << shift;
      } else {
        c.hashesAndQuotes |= having(classes, 48) << shift;
      }
      c.carriageReturns |= having(classes, 2) << shift;
    }
    store<kFor>(marks, at >> 6, c, returnBefore);
  }
  return at;
}

// The survey's kernels compare with each byte value they look for, tell a lone line feed by the
// byte before it, from a load one byte back, and note whether the block holds a Ctrl-Z, which
// the plain reader's source looks for in a pass of its own. Measured with callgrind on the bench's
// log: 0.8 instructions a byte, where the table lookups of the kernels above, which keep the
// specials apart, took 1.7.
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

size_t surveySse2(const char* block, size_t size, LogMarks& marks) {
  __m128i ctrlZs = _mm_setzero_si128();
  size_t at = 0;
  for (; at + 65 <= size; at += 64) {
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
  return at;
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

__attribute__((target("avx2"))) size_t surveyAvx2(const char* block, size_t size, LogMarks& marks) {
  std::uint64_t* ends = marks.ends.data();
  std::uint64_t* events = marks.events.data();
  __m256i ctrlZs = _mm256_setzero_si256();
  size_t withoutEnd = 0;
  size_t at = 0;
  for (; at + 65 <= size; at += 64) {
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
  return at;
}

using Kernel = size_t (*)(const char*, size_t, LogMarks&);

template <MarksFor kFor>
Kernel kernelFor(VectorUnit unit) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const bool wide = avx2 && unit == VectorUnit::kWidest;
  if constexpr (isSurvey(kFor)) return wide ? surveyAvx2 : surveySse2;
  return wide ? markAvx2<kFor> : markSse2<kFor>;
}
#endif

// Words enough for the block and one more, so that a search may look at the word after it.
void resize(LogMarks& marks, size_t size) {
  marks.ctrlZ = false;
  marks.wordsWithoutEnd = 0;
  const size_t words = size / 64 + 1;
  for (auto* mask :
       {&marks.ends, &marks.specials, &marks.hashesAndQuotes, &marks.candidates, &marks.events}) {
    mask->resize(words);
  }
}

// The pairs a purpose marks: the survey looks for "called at " only.
template <MarksFor kFor>
bool startsPair(char c, char next) {
  if constexpr (kFor == MarksFor::kSurvey) return c == 'c' && next == 'a';
  return startsKeyword(c, next);
}

// Marks the bytes from `from` on, a whole word at a time from its start, one byte at a time.
template <MarksFor kFor>
void markRest(const char* block, size_t from, size_t size, LogMarks& marks) {
  const size_t first = from >> 6;
  std::uint64_t returnBefore = first > 0 && block[first * 64 - 1] == '\r';
  for (size_t w = first; w < marks.ends.size(); ++w) {
    WordClasses c;
    for (size_t i = w * 64; i < size && i < w * 64 + 64; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << (i & 63);
      const char b = block[i];
      if (b == ',' || b == '\r') c.ends |= bit;
      if (b == '\r') c.carriageReturns |= bit;
      if (b == '\n') c.lineFeeds |= bit;
      // The survey notes a Ctrl-Z apart: the log ends there.
      if (b == '\0' || (b == '\x1A' && !isSurvey(kFor))) c.nulsAndCtrlZs |= bit;
      if (isSurvey(kFor) && b == '\x1A') marks.ctrlZ = true;
      if (b == '#' || b == '"') c.hashesAndQuotes |= bit;
      if (i + 1 < size && startsPair<kFor>(b, block[i + 1])) c.candidates |= bit;
    }
    store<kFor>(marks, w, c, returnBefore);
  }
}

template <MarksFor kFor>
void markFast(const char* block, size_t size, LogMarks& marks, [[maybe_unused]] VectorUnit unit) {
#if MOSSWICK_X86
  const size_t at = kernelFor<kFor>(unit)(block, size, marks);
  if (at <= size) markRest<kFor>(block, at, size, marks);
#else
  markRest<kFor>(block, 0, size, marks);
#endif
}

}  // namespace

void LogMarks::markPlainly(const char* block, size_t size, MarksFor purpose) {
  resize(*this, size);
  switch (purpose) {
    case MarksFor::kScan:
      return markRest<MarksFor::kScan>(block, 0, size, *this);
    case MarksFor::kSkip:
      return markRest<MarksFor::kSkip>(block, 0, size, *this);
    case MarksFor::kSurvey:
      return markRest<MarksFor::kSurvey>(block, 0, size, *this);
  }
}

void LogMarks::mark(const char* block, size_t size, MarksFor purpose, VectorUnit unit) {
  resize(*this, size);
  switch (purpose) {
    case MarksFor::kScan:
      return markFast<MarksFor::kScan>(block, size, *this, unit);
    case MarksFor::kSkip:
      return markFast<MarksFor::kSkip>(block, size, *this, unit);
    case MarksFor::kSurvey:
      return markFast<MarksFor::kSurvey>(block, size, *this, unit);
  }
}

}  // namespace mosswick
