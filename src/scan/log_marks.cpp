#include "scan/log_marks.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define MOSSWICK_X86 1
#endif

namespace mosswick {
namespace {

constexpr char kFirsts[] = {'c', 'D', 'U', 'E', 'N', 'o'};
constexpr char kSeconds[] = {'a', 'o', 'p', 'x', 'o', 'f'};

bool endsItem(char c) {
  return c == ',' || c == '\r';
}

bool isSpecial(char c) {
  return c == '\n' || c == '\0' || c == '\x1A';
}

bool startsCandidate(char c, char next) {
  for (size_t i = 0; i < sizeof kFirsts; ++i) {
    if (c == kFirsts[i] && next == kSeconds[i]) return true;
  }
  return false;
}

#if MOSSWICK_X86
// The kernels mark 64 bytes a word while 65 bytes are readable, the 65th being the second
// letter of a pair that the 64th begins; they give where they stopped.
size_t markSse2(const char* block, size_t size, LogMarks& marks) {
  const __m128i comma = _mm_set1_epi8(','), carriageReturn = _mm_set1_epi8('\r'),
                lineFeed = _mm_set1_epi8('\n'), nul = _mm_setzero_si128(),
                ctrlZ = _mm_set1_epi8('\x1A');
  const __m128i f0 = _mm_set1_epi8(kFirsts[0]), f1 = _mm_set1_epi8(kFirsts[1]),
                f2 = _mm_set1_epi8(kFirsts[2]), f3 = _mm_set1_epi8(kFirsts[3]),
                f4 = _mm_set1_epi8(kFirsts[4]), f5 = _mm_set1_epi8(kFirsts[5]);
  const __m128i s0 = _mm_set1_epi8(kSeconds[0]), s1 = _mm_set1_epi8(kSeconds[1]),
                s2 = _mm_set1_epi8(kSeconds[2]), s3 = _mm_set1_epi8(kSeconds[3]),
                s5 = _mm_set1_epi8(kSeconds[5]);
  size_t at = 0;
  for (; at + 65 <= size; at += 64) {
    std::uint64_t ends = 0, specials = 0, candidates = 0;
    for (int part = 0; part < 4; ++part) {
      const char* q = block + at + 16 * part;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      const __m128i e = _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, carriageReturn));
      const __m128i x =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, nul)),
                       _mm_cmpeq_epi8(v, ctrlZ));
      // "Do" and "No" share their second letter.
      const __m128i secondO = _mm_cmpeq_epi8(n, s1);
      const __m128i c = _mm_or_si128(
          _mm_or_si128(
              _mm_and_si128(_mm_cmpeq_epi8(v, f0), _mm_cmpeq_epi8(n, s0)),
              _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v, f1), _mm_cmpeq_epi8(v, f4)), secondO)),
          _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v, f2), _mm_cmpeq_epi8(n, s2)),
                                    _mm_and_si128(_mm_cmpeq_epi8(v, f3), _mm_cmpeq_epi8(n, s3))),
                       _mm_and_si128(_mm_cmpeq_epi8(v, f5), _mm_cmpeq_epi8(n, s5))));
      const int shift = 16 * part;
      ends |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(e))) << shift;
      specials |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(x)))
                  << shift;
      candidates |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(c)))
                    << shift;
    }
    marks.ends[at >> 6] = ends;
    marks.specials[at >> 6] = specials;
    marks.candidates[at >> 6] = candidates;
  }
  return at;
}

// AVX2 classifies each byte at once by two table lookups, one on each half of the byte, whose
// bits meet only for the bytes of the class (the tables are exact: no byte outside a class
// has both halves' bits): the item ends and specials of a byte, the first letter of a pair,
// and the second letter that the next byte would need. Measured on the bench's log: 27 vector
// operations for 32 bytes against 45 for comparing with each byte in turn.
__attribute__((target("avx2"))) size_t markAvx2(const char* block, size_t size, LogMarks& marks) {
  // Item ends and specials: bit 0 ',' (2C), bit 1 CR (0D), bit 2 LF and Ctrl-Z (0A, 1A),
  // bit 3 NUL (00).
  const __m256i endsLow = _mm256_setr_epi8(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 2, 0, 0, 8, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 2, 0, 0);
  const __m256i endsHigh = _mm256_setr_epi8(14, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 4,
                                            1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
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
  const __m256i endBits = _mm256_set1_epi8(0x03), specialBits = _mm256_set1_epi8(0x0C);
  const __m256i toSign = _mm256_set1_epi8(0x7F);
  auto bitsOf = [](__m256i x) __attribute__((target("avx2"))) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(x)));
  };
  size_t at = 0;
  for (; at + 65 <= size; at += 64) {
    std::uint64_t ends = 0, specials = 0, candidates = 0;
    for (int part = 0; part < 2; ++part) {
      const char* q = block + at + 32 * part;
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
      const __m256i vLow = _mm256_and_si256(v, lowNibble);
      const __m256i vHigh = _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibble);
      const __m256i nLow = _mm256_and_si256(n, lowNibble);
      const __m256i nHigh = _mm256_and_si256(_mm256_srli_epi16(n, 4), lowNibble);
      const __m256i cls = _mm256_and_si256(_mm256_shuffle_epi8(endsLow, vLow),
                                           _mm256_shuffle_epi8(endsHigh, vHigh));
      const __m256i pair =
          _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(firstLow, vLow),
                                            _mm256_shuffle_epi8(firstHigh, vHigh)),
                           _mm256_and_si256(_mm256_shuffle_epi8(secondLow, nLow),
                                            _mm256_shuffle_epi8(secondHigh, nHigh)));
      // A class value of 1 to 0x1F plus 0x7F sets the sign bit that movemask takes.
      const int shift = 32 * part;
      ends |= bitsOf(_mm256_add_epi8(_mm256_and_si256(cls, endBits), toSign)) << shift;
      specials |= bitsOf(_mm256_add_epi8(_mm256_and_si256(cls, specialBits), toSign)) << shift;
      candidates |= bitsOf(_mm256_add_epi8(pair, toSign)) << shift;
    }
    marks.ends[at >> 6] = ends;
    marks.specials[at >> 6] = specials;
    marks.candidates[at >> 6] = candidates;
  }
  return at;
}

using Kernel = size_t (*)(const char*, size_t, LogMarks&);

Kernel fastestKernel() {
  static const Kernel kernel = __builtin_cpu_supports("avx2") ? markAvx2 : markSse2;
  return kernel;
}
#endif

// Words enough for the block and one more, so that a search may look at the word after it.
void resize(LogMarks& marks, size_t size) {
  const size_t words = size / 64 + 1;
  marks.ends.resize(words);
  marks.specials.resize(words);
  marks.candidates.resize(words);
}

// Marks the bytes from `from` on one at a time; a pair needs both its letters in the block.
void markRest(const char* block, size_t from, size_t size, LogMarks& marks) {
  for (size_t w = from >> 6; w < marks.ends.size(); ++w) {
    marks.ends[w] = marks.specials[w] = marks.candidates[w] = 0;
  }
  for (size_t i = from; i < size; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i & 63);
    if (endsItem(block[i])) marks.ends[i >> 6] |= bit;
    if (isSpecial(block[i])) marks.specials[i >> 6] |= bit;
    if (i + 1 < size && startsCandidate(block[i], block[i + 1])) marks.candidates[i >> 6] |= bit;
  }
}

}  // namespace

void LogMarks::markPlainly(const char* block, size_t size) {
  resize(*this, size);
  markRest(block, 0, size, *this);
}

void LogMarks::mark(const char* block, size_t size) {
  resize(*this, size);
#if MOSSWICK_X86
  markRest(block, fastestKernel()(block, size, *this), size, *this);
#else
  markRest(block, 0, size, *this);
#endif
}

}  // namespace mosswick
