#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_source.h"
#include "scan/log_marks.h"

namespace mosswick {

// A block of the log and, before it, the last bytes of the block before, which the tests of
// its marks look back on. Positions are counted from the first byte surveyed: the byte after
// the log's first item, or after the skip's first.
struct Stretch {
  // Made when first read into, not set: only what is read into them, and the padding after it
  // that the marks read, is ever read. `room` bytes with the padding.
  std::unique_ptr<char[]> bytes;
  size_t room = 0;
  size_t size = 0;
  size_t carried = 0;
  std::uint64_t begin = 0;
};

// The bytes of the kept blocks, and where in the log they begin.
struct KeptBytes {
  std::string bytes;
  std::uint64_t from = 0;
};

// The ring of the log's last blocks, each read after the bytes of the one before that the
// survey has not yet reached and those it looks back on: a window of ten visits needs some
// 3 KiB of the bench's log, and visits of a thousand downloads still fit in eight.
class KeptBlocks {
 public:
  static constexpr size_t kLookBehind = 64;
  static constexpr size_t kLookAhead = 64;
  static constexpr size_t kKept = 8;

  explicit KeptBlocks(size_t blockSize);

  // Reads the next block after the bytes of the current one from `surveyed` on; false when the
  // log has ended. The first read begins at the first byte surveyed.
  bool readNext(ByteSource& log, std::uint64_t surveyed);
  Stretch& current() { return stretches_[index_ % kKept]; }
  const Stretch& current() const { return stretches_[index_ % kKept]; }
  // How many blocks were read before the current one.
  std::uint64_t index() const { return index_; }
  // The bytes a stretch holds, without the padding after them.
  size_t capacity() const { return capacity_; }

  // The next block begins at `from` with these bytes, read past an item that begins there;
  // nothing before them is kept.
  void startAgainAt(std::uint64_t from, std::string bytes);

  // The bytes kept, with those the oldest block carried from the one before: however small
  // the reads, the point the survey has come to lies in them. At most the last `last` of them.
  KeptBytes bytes(size_t last = std::string::npos) const;

 private:
  std::vector<Stretch> stretches_;
  size_t capacity_;
  std::uint64_t index_ = 0;
  bool started_ = false;
  // The first block that the kept ones may begin with, the bytes it begins with, and where.
  std::uint64_t firstKept_ = 0;
  std::string startBytes_;
  std::uint64_t startAt_ = 0;
};

}  // namespace mosswick
