#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/byte_source.h"

namespace mosswick {

// Bytes in memory and then the rest of a log, which can give back what its reader has not
// taken.
class ContinuedSource : public ByteSource {
 public:
  ContinuedSource(std::string_view first, ByteSource* rest, size_t blockSize)
      : ByteSource(blockSize), first_(first), rest_(rest) {}

  // The bytes the reader has taken, once it has read and not met the end.
  std::uint64_t taken() const {
    return givenBefore_ + static_cast<std::uint64_t>(cursor() - blockStart());
  }
  // The bytes given that the reader has not taken, then those in memory not yet given.
  std::string untaken() const { return std::string(cursor(), limit()).append(first_); }

 protected:
  size_t readBlock(char* dst, size_t capacity) override {
    size_t n = 0;
    if (!first_.empty()) {
      n = std::min(capacity, first_.size());
      std::memcpy(dst, first_.data(), n);
      first_.remove_prefix(n);
    } else if (rest_ != nullptr) {
      n = rest_->readInto(dst, capacity);
    }
    givenBefore_ = given_;
    given_ += n;
    return n;
  }

 private:
  std::string_view first_;
  ByteSource* rest_;
  std::uint64_t given_ = 0;
  std::uint64_t givenBefore_ = 0;
};

}  // namespace mosswick
