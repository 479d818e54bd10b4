#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/byte_source.h"

namespace mosswick {

// A byte source over bytes in memory that outlive it, delivered in blocks of the given size.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::string_view bytes, size_t blockSize) : ByteSource(blockSize), bytes_(bytes) {}

 protected:
  size_t readBlock(char* dst, size_t capacity) override {
    const size_t n = std::min(capacity, bytes_.size());
    if (n != 0) std::memcpy(dst, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};

}  // namespace mosswick
