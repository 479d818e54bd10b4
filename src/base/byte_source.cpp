#include "base/byte_source.h"

#include <algorithm>
#include <cstring>

namespace mosswick {

size_t ByteSource::readInto(char* dst, size_t capacity) {
  if (cursor_ != limit_) {
    size_t n = std::min(capacity, static_cast<size_t>(limit_ - cursor_));
    std::memcpy(dst, cursor_, n);
    cursor_ += n;
    // A Ctrl-Z can only be the last byte of a block.
    if (n > 0 && static_cast<unsigned char>(dst[n - 1]) == kCtrlZ) {
      markEnded();
      --n;
    }
    return n;
  }
  if (ended_) return 0;
  const size_t got = readBlock(dst, std::min(capacity, blockSize_));
  if (got == 0) markEnded();
  return got;
}

bool ByteSource::refill() {
  if (ended_) return false;
  const size_t got = readBlock(buffer_.get(), blockSize_);
  if (got == 0) {
    markEnded();
    return false;
  }
  cursor_ = buffer_.get();
  limit_ = cursor_ + got;
  const void* ctrlZ = std::memchr(cursor_, kCtrlZ, got);
  if (ctrlZ != nullptr) {
    // Nothing at or after a Ctrl-Z is delivered; the byte itself stays so that next() sees it.
    limit_ = static_cast<const char*>(ctrlZ) + 1;
  }
  return true;
}

}  // namespace mosswick
