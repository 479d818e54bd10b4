#include "base/byte_source.h"

#include <cstring>

namespace mosswick {

bool ByteSource::refill() {
  if (ended_) return false;
  const size_t got = readBlock(buffer_.data(), buffer_.size());
  if (got == 0) {
    markEnded();
    return false;
  }
  cursor_ = buffer_.data();
  limit_ = cursor_ + got;
  ++blocksLoaded_;
  const void* ctrlZ = std::memchr(cursor_, kCtrlZ, got);
  if (ctrlZ != nullptr) {
    // Nothing at or after a Ctrl-Z is delivered; the byte itself stays so that next() sees it.
    limit_ = static_cast<const char*>(ctrlZ) + 1;
  }
  return true;
}

}  // namespace mosswick
