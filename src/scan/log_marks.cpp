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
  marks.ends[word] = c.ends;
  marks.specials[word] = (c.lineFeeds & ~afterReturn) | c.nulsAndCtrlZs;
  if constexpr (kFor != MarksFor::kSkip) marks.candidates[word] = c.candidates;
  if constexpr (kFor != MarksFor::kScan) marks.hashesAndQuotes[word] = c.hashesAndQuotes;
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
      if constexpr (kFor == MarksFor::kSurvey) {
        c.candidates |= bits(_mm_and_si128(is('c'), nextIs('a'))) << shift;
      } else if constexpr (kFor == MarksFor::kScan) {
        // "Do" and "No" share their second letter.
        const __m128i pairs =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(is('c'), nextIs('a')),
                                      _mm_and_si128(_mm_or_si128(is('D'), is('N')), nextIs('o'))),
                         _mm_or_si128(_mm_or_si128(_mm_and_si128(is('U'), nextIs('p')),
                                                   _mm_and_si128(is('E'), nextIs('x'))),
                                      _mm_and_si128(is('o'), nextIs('f'))));
        c.candidates |= bits(pairs) << shift;
      }
      if constexpr (kFor != MarksFor::kScan) {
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
      if constexpr (kFor == MarksFor::kSurvey) {
        const __m256i pairs = _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('c')),
                                               _mm256_cmpeq_epi8(n, _mm256_set1_epi8('a')));
        c.candidates |=
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(pairs)))
            << shift;
      } else if constexpr (kFor == MarksFor::kScan) {
        const __m256i nLow = _mm256_and_si256(n, lowNibble);
        const __m256i nHigh = _mm256_and_si256(_mm256_srli_epi16(n, 4), lowNibble);
        const __m256i pairs =
            _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(firstLow, vLow),
                                              _mm256_shuffle_epi8(firstHigh, vHigh)),
                             _mm256_and_si256(_mm256_shuffle_epi8(secondLow, nLow),
                                              _mm256_shuffle_epi8(secondHigh, nHigh)));
        c.candidates |= having(pairs, 31) << shift;
      }
      if constexpr (kFor != MarksFor::kScan) c.hashesAndQuotes |= having(classes, 48) << shift;
      c.carriageReturns |= having(classes, 2) << shift;
    }
    store<kFor>(marks, at >> 6, c, returnBefore);
  }
  return at;
}

using Kernel = size_t (*)(const char*, size_t, LogMarks&);

template <MarksFor kFor>
Kernel fastestKernel() {
  static const Kernel kernel = __builtin_cpu_supports("avx2") ? markAvx2<kFor> : markSse2<kFor>;
  return kernel;
}
#endif

// Words enough for the block and one more, so that a search may look at the word after it.
void resize(LogMarks& marks, size_t size) {
  const size_t words = size / 64 + 1;
  for (auto* mask : {&marks.ends, &marks.specials, &marks.hashesAndQuotes, &marks.candidates}) {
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
  std::uint64_t returnBefore = from > 0 && block[from - 1] == '\r';
  for (size_t w = from >> 6; w < marks.ends.size(); ++w) {
    WordClasses c;
    for (size_t i = w * 64; i < size && i < w * 64 + 64; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << (i & 63);
      const char b = block[i];
      if (b == ',' || b == '\r') c.ends |= bit;
      if (b == '\r') c.carriageReturns |= bit;
      if (b == '\n') c.lineFeeds |= bit;
      if (b == '\0' || b == '\x1A') c.nulsAndCtrlZs |= bit;
      if (b == '#' || b == '"') c.hashesAndQuotes |= bit;
      if (i + 1 < size && startsPair<kFor>(b, block[i + 1])) c.candidates |= bit;
    }
    store<kFor>(marks, w, c, returnBefore);
  }
}

template <MarksFor kFor>
void markFast(const char* block, size_t size, LogMarks& marks) {
#if MOSSWICK_X86
  markRest<kFor>(block, fastestKernel<kFor>()(block, size, marks), size, marks);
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

void LogMarks::mark(const char* block, size_t size, MarksFor purpose) {
  resize(*this, size);
  switch (purpose) {
    case MarksFor::kScan:
      return markFast<MarksFor::kScan>(block, size, *this);
    case MarksFor::kSkip:
      return markFast<MarksFor::kSkip>(block, size, *this);
    case MarksFor::kSurvey:
      return markFast<MarksFor::kSurvey>(block, size, *this);
  }
}

}  // namespace mosswick
