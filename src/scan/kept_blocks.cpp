#include "scan/kept_blocks.h"

#include <algorithm>
#include <cstring>

namespace mosswick {

// A survey leaves at most the look-ahead unsurveyed, which the next block carries; the marks
// read past the block's end. A block is made when it is first read into: a short log needs one.
KeptBlocks::KeptBlocks(size_t blockSize)
    : stretches_(kKept), capacity_(kLookBehind + kLookAhead + blockSize) {}

bool KeptBlocks::readNext(ByteSource& log, std::uint64_t surveyed) {
  if (started_) ++index_;
  started_ = true;
  Stretch& next = current();
  if (next.bytes.empty()) next.bytes.resize(capacity_ + LogMarks::kPadding);
  next.carried = 0;
  next.begin = surveyed;
  size_t given = 0;
  if (index_ == firstKept_) {
    next.begin = startAt_;
    given = startBytes_.size();
    std::memcpy(next.bytes.data(), startBytes_.data(), given);
    startBytes_.clear();
  } else {
    const Stretch& before = stretches_[(index_ - 1) % kKept];
    // The bytes not yet surveyed, and those the survey of the next ones looks back on.
    const size_t from = static_cast<size_t>(surveyed - before.begin);
    const size_t keep = std::min(from, kLookBehind);
    next.carried = before.size - (from - keep);
    next.begin = surveyed - keep;
    std::memcpy(next.bytes.data(), before.bytes.data() + (from - keep), next.carried);
  }
  const size_t got =
      log.readInto(next.bytes.data() + next.carried + given, capacity() - next.carried - given);
  next.size = next.carried + given + got;
  return got != 0;
}

void KeptBlocks::startAgainAt(std::uint64_t from, std::string bytes) {
  firstKept_ = index_ + 1;
  startAt_ = from;
  startBytes_ = std::move(bytes);
}

KeptBytes KeptBlocks::bytes() const {
  const std::uint64_t oldest = std::max(firstKept_, index_ >= kKept ? index_ - kKept + 1 : 0);
  KeptBytes kept;
  kept.from = stretches_[oldest % kKept].begin;
  for (std::uint64_t k = oldest; k <= index_; ++k) {
    const Stretch& s = stretches_[k % kKept];
    const size_t carried = k == oldest ? 0 : s.carried;
    kept.bytes.append(s.bytes.data() + carried, s.size - carried);
  }
  return kept;
}

}  // namespace mosswick
