#pragma once

#include <cstdint>
#include <string_view>

#include "base/byte_source.h"
#include "base/item_reader.h"
#include "base/text.h"
#include "scan/log_marks.h"

namespace mosswick {

// An item of the log, and where it may hold keywords: the candidate marks of its block
// (words null when the item was read by the plain reader, which marks nothing).
struct MarkedItem {
  std::string_view text;
  const std::uint64_t* candidates = nullptr;
  const char* blockStart = nullptr;
};

// Reads the log's items as readTextItem does, cutting the common ones straight from the marks
// of their block: an unquoted item that ends at a comma or a carriage return inside the block
// and holds no line feed, NUL or Ctrl-Z. Any other item goes to readTextItem.
//
// Measured with callgrind on the bench's log: marking costs 1.6 instructions a byte, and with
// the scanner testing keywords at the marks only, the full scan went from 16.4 instructions a
// byte to 10, the resume run (which passes over stretches unread) from 12 to 3.7.
class MarkedItemReader {
 public:
  // A reader for the line scanner marks keyword candidates, one for the resume skip the
  // stretches that it may pass over.
  MarkedItemReader(ByteSource& source, MarksFor purpose) : source_(source), purpose_(purpose) {}

  // The next item; kInputPastEndOfFile at the end of the log, as readTextItem. Inline, as the
  // scan's loop asks it for every item.
  MarkedItem next(Text& scratch) {
    MarkedItem item;
    if (!cutFromMarks(item)) item.text = nextPlainly(scratch);
    return item;
  }

  // Passes, without cutting them, the unquoted items from the cursor on that hold no "#", no
  // double quote and no special byte, as the marks of the block show them: a caller header
  // holds "#" at column 8, so none of them is one. Stops before an item that may be one, or
  // that the marks cannot settle. Only for a reader of the resume skip.
  void passItemsWithoutHash();

 private:
  bool cutFromMarks(MarkedItem& item) {
    const char* const start = source_.blockStart();
    const char* const limit = source_.limit();
    const char* p = source_.cursor();
    if (p == nullptr) return false;
    while (p < limit && *p == ' ') ++p;
    // A quoted item, and a line feed that began the item (after a carriage return, it is no
    // special mark), are for the plain reader.
    if (p == limit || *p == '"' || *p == '\n') return false;
    if (source_.blocksLoaded() != markedBlock_) markBlock();
    const size_t from = static_cast<size_t>(p - start);
    const size_t size = static_cast<size_t>(limit - start);
    const size_t end = nextMark(marks_.ends.data(), from, size);
    // Specials are rare: the next one is found again only once the cursor has passed it.
    if (nextSpecial_ < from) nextSpecial_ = nextMark(marks_.specials.data(), from, size);
    // The carriage return's line feed may lie in the next block: the plain reader takes it.
    if (end + 1 >= size || nextSpecial_ < end) return false;
    if (end - from > static_cast<size_t>(kMaxTextLength)) tooLong();
    source_.advanceTo(afterItemEnd(start + end));
    item.text = trimmedUnquoted(std::string_view(p, end - from));
    // The skip's marks hold no candidates.
    item.candidates = purpose_ == MarksFor::kScan ? marks_.candidates.data() : nullptr;
    item.blockStart = start;
    return true;
  }
  void markBlock();
  // Past the comma or carriage return that ends an item, and a line feed after the return;
  // the byte after the end is in the block.
  static const char* afterItemEnd(const char* ender) {
    return ender + (*ender == '\r' && ender[1] == '\n' ? 2 : 1);
  }

  [[noreturn]] static void tooLong();
  std::string_view nextPlainly(Text& scratch);

  ByteSource& source_;
  MarksFor purpose_;
  LogMarks marks_;
  std::uint64_t markedBlock_ = 0;
  // The first special at or after the cursor when it was last looked for.
  size_t nextSpecial_ = 0;
};

}  // namespace mosswick
