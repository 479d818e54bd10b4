#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mosswick {

// The first byte from p up to limit that is one of Bytes, or limit; sixteen bytes at a time
// where the processor allows, since the scan of a large log spends its time here.
template <char... Bytes>
inline const char* findFirstOf(const char* p, const char* limit) {
#if defined(__SSE2__)
  while (limit - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p < limit; ++p) {
    if (((*p == Bytes) || ...)) return p;
  }
  return limit;
}

// The first position from p up to limit where one of the two-byte Pairs begins, or limit;
// the pairs are given as their first bytes, then their second bytes, in the same order.
template <char... Bytes>
struct BytePairs {};

template <char... Firsts, char... Seconds>
inline const char* findFirstPair(const char* p, const char* limit, BytePairs<Firsts...>,
                                 BytePairs<Seconds...>) {
#if defined(__SSE2__)
  while (limit - p >= 17) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(Firsts)),
                                              _mm_cmpeq_epi8(second, _mm_set1_epi8(Seconds))))),
     ...);
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; limit - p >= 2; ++p) {
    if (((p[0] == Firsts && p[1] == Seconds) || ...)) return p;
  }
  return limit;
}

}  // namespace mosswick
