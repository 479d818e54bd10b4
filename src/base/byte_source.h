#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mosswick {

// A buffered stream of input bytes that ends at its last byte or at the first Ctrl-Z,
// with one byte of put-back; derived sources say where the next block comes from.
class ByteSource {
 public:
  static constexpr int kEnd = -1;
  static constexpr unsigned char kCtrlZ = 26;

  // The block is not cleared: a source is made for every stretch the quick scan reads item by
  // item, and only what is read into it is read from it. Before the first read it holds
  // nothing, at its start: what has been taken of it is then nothing too.
  explicit ByteSource(size_t blockSize)
      : buffer_(std::make_unique_for_overwrite<char[]>(blockSize)),
        blockSize_(blockSize),
        cursor_(buffer_.get()),
        limit_(buffer_.get()) {}
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte, or kEnd; after a Ctrl-Z every read gives kEnd.
  int next() {
    if (cursor_ == limit_ && !refill()) return kEnd;
    const unsigned char c = static_cast<unsigned char>(*cursor_++);
    if (c == kCtrlZ) {
      markEnded();
      return kEnd;
    }
    return c;
  }

  // Puts back the byte last read by next(), which did not report the end.
  void putBack() { --cursor_; }

  // The unread bytes of the current block, for readers that scan ahead in bulk.
  const char* cursor() const { return cursor_; }
  const char* limit() const { return limit_; }

  // Consumes bytes up to p, which lies between cursor() and limit() and holds no Ctrl-Z.
  void advanceTo(const char* p) { cursor_ = p; }

  // Where the current block begins.
  const char* blockStart() const { return buffer_.get(); }
  // Whether a read met the end: the last byte or a Ctrl-Z.
  bool ended() const { return ended_; }

  // Loads the next block when the current one is used up; false at the end.
  bool refill();

  // Moves up to a block of the next bytes to dst, which holds `capacity`, for a reader that
  // keeps blocks of its own and looks for a Ctrl-Z itself: the rest of the current block, which
  // stops before one, or else a block read straight into dst as the file holds it, in which
  // the log ends at its first Ctrl-Z. 0 at the end.
  size_t readInto(char* dst, size_t capacity);
  size_t blockSize() const { return blockSize_; }

 protected:
  // Fills dst with up to capacity bytes; 0 at the end of the bytes.
  virtual size_t readBlock(char* dst, size_t capacity) = 0;

 private:
  void markEnded() {
    ended_ = true;
    cursor_ = limit_ = buffer_.get();
  }

  std::unique_ptr<char[]> buffer_;
  size_t blockSize_;
  const char* cursor_;
  const char* limit_;
  bool ended_ = false;
};

}  // namespace mosswick
