#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/number.h"
#include "scan/log_layout.h"

namespace mosswick {

// The number fields of the log read eight bytes at a time, as fast parsers read digits: the
// caller header's seven-byte field and the name line's speed.
using logLayout::kHeaderNumberWidth;

// The bytes of a number field that numericValue reads without an error: digits, blanks, and
// the item ends that may cut the field short.
constexpr std::array<bool, 256> plainNumberBytes() {
  std::array<bool, 256> plain{};
  for (const char c : std::string_view("0123456789 \t\n\r,")) {
    plain[static_cast<unsigned char>(c)] = true;
  }
  return plain;
}
constexpr std::array<bool, 256> kPlainNumberByte = plainNumberBytes();

// The eight bytes from p as a word, the first the lowest; p + 8 must lie in the allocation.
inline std::uint64_t wordAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The first eight bytes of a text as wordAt reads them.
constexpr std::uint64_t wordOf(std::string_view text) {
  std::uint64_t word = 0;
  for (size_t i = 0; i < 8; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return word;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x80 * kEveryByte;

// Whether each of the first n bytes of a word is a digit or a space, eight bytes at once.
inline bool isDigitsAndSpaces(std::uint64_t word, size_t n) {
  const std::uint64_t counted =
      n >= 8 ? kHighBits : kHighBits & ((std::uint64_t{1} << (8 * n)) - 1);
  const std::uint64_t high = word & kHighBits;
  // With the high bits cleared no byte carries into the next: a digit becomes 0 to 9, a space 16.
  const std::uint64_t t = (word & ~kHighBits) ^ (0x30 * kEveryByte);
  const std::uint64_t notDigit = (t + 0x76 * kEveryByte) | high;
  const std::uint64_t notSpace = ((t ^ (0x10 * kEveryByte)) + 0x7F * kEveryByte) | high;
  return (notDigit & notSpace & counted) == 0;
}

// Whether a number field of `width` bytes from position at of the `size` bytes read into a
// buffer of `capacity`, which ends there or at an item end, is digits and blanks alone, which
// numericValue reads without an error and as at most 9999999. Digits and spaces are told eight
// bytes at once, the rest a byte at a time.
inline bool cannotRaise(const char* bytes, size_t size, size_t capacity, size_t at, size_t width) {
  const size_t n = std::min(size - std::min(size, at), width);
  if (at + 8 <= capacity && isDigitsAndSpaces(wordAt(bytes + at), n)) return true;
  for (size_t i = at; i < at + n; ++i) {
    if (!kPlainNumberByte[static_cast<unsigned char>(bytes[i])]) return false;
  }
  return true;
}

constexpr std::uint64_t kSevenBytes = 0x00FFFFFFFFFFFFFF;

// The seven bytes of a caller header's number field from p, as a word.
constexpr std::uint64_t kSevenSpaces = 0x20 * kEveryByte & kSevenBytes;

inline std::uint64_t numberField(const char* p) {
  return wordAt(p) & kSevenBytes;
}

// How many bits the leading spaces of a number field take: 56 when it is all spaces.
inline unsigned leadingSpaceBits(std::uint64_t field) {
  return static_cast<unsigned>(__builtin_ctzll((field ^ kSevenSpaces) | ~kSevenBytes)) & ~7u;
}

// Whether a number field holds a caller number as the host writes it: digits after spaces,
// the first no 0 unless it is the only one. Two such fields hold the same number only when
// they are the same bytes, so the skip compares the bytes. The spaces are made zeros, and the
// seven bytes are then digits when each is 0x3? and stays so with 6 added.
inline bool isWrittenNumber(std::uint64_t field) {
  constexpr std::uint64_t kHighHalves = 0xF0 * kEveryByte & kSevenBytes;
  constexpr std::uint64_t kSevenZeros = 0x30 * kEveryByte & kSevenBytes;
  const unsigned spaceBits = leadingSpaceBits(field);
  const std::uint64_t zeros = field + (0x10 * kEveryByte & ((std::uint64_t{1} << spaceBits) - 1));
  const bool digits = (zeros & kHighHalves) == kSevenZeros &&
                      ((zeros + 0x06 * kEveryByte) & kHighHalves) == kSevenZeros;
  const unsigned first = static_cast<unsigned>(field >> spaceBits) & 0xFF;
  return digits && (first - '1' < 9 || (first == '0' && spaceBits == 48));
}

// The field of a number as the host writes it; none, ~0, for a number it cannot write.
inline std::uint64_t writtenNumber(Single number) {
  if (!(number >= 0 && number <= 9999999) ||
      number != static_cast<Single>(static_cast<long>(number))) {
    return ~std::uint64_t{0};
  }
  char text[kHeaderNumberWidth + 2];
  std::snprintf(text, sizeof text, "%7ld", static_cast<long>(number));
  return numberField(text);
}

// The value of a number field that holds spaces and then digits only, as numericValue reads it.
// The digits, the spaces read as zeros after a zero put first, are summed by the
// multiplications of the eight-digit conversion of fast parsers.
inline Single valueOfWrittenNumber(std::uint64_t field) {
  std::uint64_t v = (((field | 0x0010101010101010) << 8) | 0x30) - 0x30 * kEveryByte;
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
       (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
      32;
  return static_cast<Single>(static_cast<std::uint32_t>(v));
}

// A caller number kept as read, or as the field of a number the host writes when that is not
// the no-field mark, ~0.
constexpr std::uint64_t kNoField = ~std::uint64_t{0};

inline Single numberOf(Single number, std::uint64_t field) {
  return field == kNoField ? number : valueOfWrittenNumber(field);
}

}  // namespace mosswick
