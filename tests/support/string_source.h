#pragma once

#include <string>

#include "base/memory_source.h"

namespace mosswick::testing {

// The bytes of a string source, held before the source that reads them is made.
struct OwnedBytes {
  std::string owned;
};

// A byte source over a string of its own, delivered in blocks of the given size.
class StringSource : private OwnedBytes, public MemorySource {
 public:
  explicit StringSource(std::string bytes, size_t blockSize = 4096)
      : OwnedBytes{std::move(bytes)}, MemorySource(owned, blockSize) {}
};

}  // namespace mosswick::testing
