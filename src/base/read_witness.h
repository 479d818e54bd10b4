#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mosswick {

// What a reader keeps of a file to tell, at its end, whether the file was rewritten in place
// while it was read (cut short, or cut to nothing and written again, shorter or longer) rather
// than appended to, as the host does while it logs: the first and the last bytes it read,
// which an append leaves where they were. A rewrite that keeps both is taken for an append; a
// file read empty that holds bytes at the end was met in the middle of one.
class ReadWitness {
 public:
  static constexpr size_t kKept = 512;

  // Notes bytes just read, in order.
  void saw(const char* bytes, size_t n) {
    if (first_.size() < kKept) first_.append(bytes, std::min(n, kKept - first_.size()));
    if (n >= kKept) {
      last_.assign(bytes + n - kKept, kKept);
    } else {
      last_.append(bytes, n);
      if (last_.size() > kKept) last_.erase(0, last_.size() - kKept);
    }
    read_ += n;
  }

  // The bytes read so far.
  std::uint64_t read() const { return read_; }

  // Whether the file, `size` bytes long now, no longer holds what was read where it was read;
  // readAt(offset, dst, n) reads n bytes of it at the offset, giving how many it read.
  template <class ReadAt>
  bool rewritten(std::uint64_t size, ReadAt readAt) const {
    if (size < read_) return true;
    // Found empty and holding bytes at the end: met between the cut and the writing of a
    // rewrite (the host appends to a log it began, it does not begin one while it is read).
    if (read_ == 0) return size > 0;
    return !holds(0, first_, readAt) || !holds(read_ - last_.size(), last_, readAt);
  }

 private:
  template <class ReadAt>
  static bool holds(std::uint64_t offset, const std::string& bytes, ReadAt readAt) {
    std::string now(bytes.size(), '\0');
    return readAt(offset, now.data(), now.size()) == now.size() && now == bytes;
  }

  std::string first_;
  std::string last_;
  std::uint64_t read_ = 0;
};

}  // namespace mosswick
