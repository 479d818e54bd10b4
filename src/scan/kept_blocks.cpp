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
  if (!next.bytes) {
    next.room = capacity_ + LogMarks::kPadding;
    next.bytes = std::make_unique_for_overwrite<char[]>(next.room);
  }
  next.carried = 0;
  next.begin = surveyed;
  size_t given = 0;
  if (index_ == firstKept_) {
    next.begin = startAt_;
    given = startBytes_.size();
    std::memcpy(next.bytes.get(), startBytes_.data(), given);
    startBytes_.clear();
  } else {
    const Stretch& before = stretches_[(index_ - 1) % kKept];
    // The bytes not yet surveyed, and those the survey of the next ones looks back on.
    const size_t from = static_cast<size_t>(surveyed - before.begin);
    const size_t keep = std::min(from, kLookBehind);
    next.carried = before.size - (from - keep);
    next.begin = surveyed - keep;
    std::memcpy(next.bytes.get(), before.bytes.get() + (from - keep), next.carried);
  }
  const size_t got =
      log.readInto(next.bytes.get() + next.carried + given, capacity() - next.carried - given);
  next.size = next.carried + given + got;
  return got != 0;
}

void KeptBlocks::startAgainAt(std::uint64_t from, std::string bytes) {
  firstKept_ = index_ + 1;
  startAt_ = from;
  startBytes_ = std::move(bytes);
}

KeptBytes KeptBlocks::bytes(size_t last) const {
  const std::uint64_t oldest = std::max(firstKept_, index_ >= kKept ? index_ - kKept + 1 : 0);
  // What each stretch adds: the oldest all its bytes, the others those after what they carried.
  const auto added = [&](std::uint64_t k) {
    const Stretch& s = stretches_[k % kKept];
    const size_t carried = k == oldest ? 0 : s.carried;
    return std::string_view(s.bytes.get() + carried, s.size - carried);
  };
  std::uint64_t first = index_;
  size_t size = added(first).size();
  while (first > oldest && size < last) size += added(--first).size();
  const size_t skipped = size > last ? size - last : 0;
  KeptBytes kept;
  kept.from =
      static_cast<std::uint64_t>(added(first).data() - stretches_[first % kKept].bytes.get()) +
      stretches_[first % kKept].begin + skipped;
  kept.bytes.reserve(size - skipped);
  for (std::uint64_t k = first; k <= index_; ++k) {
    kept.bytes.append(added(k).substr(k == first ? skipped : 0));
  }
  return kept;
}

}  // namespace mosswick
