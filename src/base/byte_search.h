#pragma once

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mosswick {

// Two-byte patterns given as their first bytes, then their second bytes, in the same order.
template <char... Bytes>
struct BytePairs {};

// The plain forms, one byte at a time: the reference that the vector forms are tested against,
// and the search on processors without SSE2.
namespace scalar {

// The first byte from p up to limit that is one of Bytes, or limit.
template <char... Bytes>
inline const char* findFirstOf(const char* p, const char* limit) {
  for (; p < limit; ++p) {
    if (((*p == Bytes) || ...)) return p;
  }
  return limit;
}

// The first position from p up to limit where one of the two-byte patterns begins, or limit.
template <char... Firsts, char... Seconds>
inline const char* findFirstPair(const char* p, const char* limit, BytePairs<Firsts...>,
                                 BytePairs<Seconds...>) {
  for (; limit - p >= 2; ++p) {
    if (((p[0] == Firsts && p[1] == Seconds) || ...)) return p;
  }
  return limit;
}

}  // namespace scalar

#if defined(__SSE2__)
// Sixteen bytes at a time, since the scan of a large log spends its time here. The last bytes
// are looked at in a copy, so that nothing past the limit is read.
namespace sse2 {

template <char... Bytes>
inline const char* findFirstOf(const char* p, const char* limit) {
  auto hitsIn = [](const char* block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Bytes)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  };
  for (; limit - p >= 16; p += 16) {
    if (const unsigned mask = hitsIn(p)) return p + __builtin_ctz(mask);
  }
  const auto rest = static_cast<size_t>(limit - p);
  if (rest == 0) return limit;
  char tail[16] = {};
  std::memcpy(tail, p, rest);
  const unsigned mask = hitsIn(tail) & ((1u << rest) - 1);
  return mask != 0 ? p + __builtin_ctz(mask) : limit;
}

template <char... Firsts, char... Seconds>
inline const char* findFirstPair(const char* p, const char* limit, BytePairs<Firsts...>,
                                 BytePairs<Seconds...>) {
  auto hitsIn = [](const char* block) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(Firsts)),
                                              _mm_cmpeq_epi8(second, _mm_set1_epi8(Seconds))))),
     ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  };
  for (; limit - p >= 17; p += 16) {
    if (const unsigned mask = hitsIn(p)) return p + __builtin_ctz(mask);
  }
  const auto rest = static_cast<size_t>(limit - p);
  if (rest < 2) return limit;
  char tail[32] = {};
  std::memcpy(tail, p, rest);
  const unsigned mask = hitsIn(tail) & ((1u << (rest - 1)) - 1);
  return mask != 0 ? p + __builtin_ctz(mask) : limit;
}

}  // namespace sse2
namespace fastest = sse2;
#else
namespace fastest = scalar;
#endif

// The first byte from p up to limit that is one of Bytes, or limit.
template <char... Bytes>
inline const char* findFirstOf(const char* p, const char* limit) {
  return fastest::findFirstOf<Bytes...>(p, limit);
}

// The first position from p up to limit where one of the two-byte patterns begins, or limit.
template <char... Firsts, char... Seconds>
inline const char* findFirstPair(const char* p, const char* limit, BytePairs<Firsts...> firsts,
                                 BytePairs<Seconds...> seconds) {
  return fastest::findFirstPair(p, limit, firsts, seconds);
}

}  // namespace mosswick
