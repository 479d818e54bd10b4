#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace mosswick {

// A text of at most Capacity bytes held in place, for the short fields of a visit (a name of
// 17 bytes, times and dates of 8), which the scan copies for every visit: a copy is a plain
// copy of bytes, where a Text's needed a length check and a library call.
template <size_t Capacity>
class ShortText {
 public:
  ShortText() = default;
  ShortText(std::string_view text) { assign(text); }  // NOLINT: converts like a Text
  ShortText(const char* text) : ShortText(std::string_view(text)) {}  // NOLINT

  // Holds the text; the scan never gives more than the capacity, a longer text is cut there.
  void assign(std::string_view text) {
    length_ = static_cast<unsigned char>(text.size() < Capacity ? text.size() : Capacity);
    if (length_ != 0) std::memcpy(bytes_.data(), text.data(), length_);
  }
  ShortText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  ShortText& operator=(const char* text) { return *this = std::string_view(text); }
  ShortText& operator=(const std::string& text) { return *this = std::string_view(text); }

  operator std::string_view() const { return {bytes_.data(), length_}; }  // NOLINT
  std::string_view view() const { return *this; }
  const char* data() const { return bytes_.data(); }
  size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  friend bool operator==(const ShortText& a, const ShortText& b) { return a == b.view(); }
  // Byte by byte: for a few bytes, cheaper than the library's comparison that == would call.
  friend bool operator==(const ShortText& a, std::string_view b) {
    if (a.length_ != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
      if (a.bytes_[i] != b[i]) return false;
    }
    return true;
  }
  friend bool operator==(const ShortText& a, const std::string& b) {
    return a == std::string_view(b);
  }
  friend bool operator==(const ShortText& a, const char* b) { return a == std::string_view(b); }

 private:
  std::array<char, Capacity> bytes_{};
  unsigned char length_ = 0;
};

}  // namespace mosswick
