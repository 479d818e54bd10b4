#pragma once

#include <algorithm>
#include <string>

#include "base/byte_source.h"

namespace mosswick::testing {

// A byte source over a string, delivered in blocks of the given size.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, size_t blockSize = 4096)
      : ByteSource(blockSize), bytes_(std::move(bytes)) {}

 protected:
  size_t readBlock(char* dst, size_t capacity) override {
    const size_t n = std::min(capacity, bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, n, dst);
    position_ += n;
    return n;
  }

 private:
  std::string bytes_;
  size_t position_ = 0;
};

}  // namespace mosswick::testing
