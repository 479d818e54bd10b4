#include "base/item_reader.h"

#include "base/byte_search.h"
#include "base/error.h"
#include "base/numeric_value.h"

namespace mosswick {
namespace {

constexpr int kSpace = ' ';
constexpr int kComma = ',';
constexpr int kReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kQuote = '"';
constexpr int kNul = 0;

// Skips spaces and gives the first other byte; kInputPastEndOfFile at the end of the file.
int firstByteOfItem(ByteSource& source) {
  int c = source.next();
  while (c == kSpace) c = source.next();
  if (c == ByteSource::kEnd) raiseError(kInputPastEndOfFile, Operation::kItemReader);
  return c;
}

void appendChecked(Text& content, int c) {
  if (content.size() >= static_cast<size_t>(kMaxTextLength)) {
    raiseError(kIllegalFunctionCall, Operation::kItemReader);
  }
  content += static_cast<char>(c);
}

// Consumes the line feed that may follow a carriage return just consumed.
void consumeLineFeedAfterReturn(ByteSource& source) {
  const int c = source.next();
  if (c != kLineFeed && c != ByteSource::kEnd) source.putBack();
}

// After an item ended by a space or a closing quote: skip spaces, then take a comma or a line end.
void consumeItemEnd(ByteSource& source) {
  int c = source.next();
  while (c == kSpace) c = source.next();
  if (c == kReturn) {
    consumeLineFeedAfterReturn(source);
  } else if (c != kComma && c != ByteSource::kEnd) {
    source.putBack();
  }
}

void readQuoted(ByteSource& source, Text& content) {
  for (int c = source.next(); c != kQuote; c = source.next()) {
    if (c == ByteSource::kEnd) return;
    if (c != kNul) appendChecked(content, c);
  }
  consumeItemEnd(source);
}

// The two kinds of unquoted item: a text item, which drops its line feeds, and a number item,
// which a space also ends and which keeps its line feeds (the numeric value ignores them).
enum class UnquotedItem { kText, kNumber };

// Collects an unquoted item. A line feed never ends it, so that lines ended by a line feed
// alone run together, and neither does a carriage return right after a line feed. Returns
// the byte that ended it.
int readUnquoted(ByteSource& source, int c, Text& content, UnquotedItem kind) {
  bool afterLineFeed = false;
  for (;; c = source.next()) {
    if (c == ByteSource::kEnd || c == kComma) return c;
    if (c == kSpace && kind == UnquotedItem::kNumber) return c;
    if (c == kReturn && !afterLineFeed) return c;
    if (c == kLineFeed) {
      afterLineFeed = true;
      if (kind == UnquotedItem::kNumber) appendChecked(content, c);
    } else if (c == kReturn) {
      afterLineFeed = false;
    } else if (c != kNul) {
      afterLineFeed = false;
      appendChecked(content, c);
    }
  }
}

void finishUnquoted(ByteSource& source, int ender) {
  if (ender == kReturn) {
    consumeLineFeedAfterReturn(source);
  } else if (ender == kSpace) {
    consumeItemEnd(source);
  }
}

bool isSpecialInItem(unsigned char c) {
  return c == kComma || c == kReturn || c == kLineFeed || c == kNul || c == ByteSource::kCtrlZ;
}

// The common case: the whole item lies in the current block and ends at a comma or a
// carriage return with no line feed, NUL or Ctrl-Z on the way. Gives it without copying.
bool readPlainItemInBlock(ByteSource& source, std::string_view& item) {
  const char* start = source.cursor() - 1;
  const char* limit = source.limit();
  const char* p = findFirstOf<',', '\r', '\n', '\0', '\x1A'>(source.cursor(), limit);
  if (p == limit || (*p != kComma && *p != kReturn)) return false;
  if (p - start > kMaxTextLength) raiseError(kIllegalFunctionCall, Operation::kItemReader);
  item = std::string_view(start, static_cast<size_t>(p - start));
  // A line feed after the carriage return belongs to the line end; take it here when it is in
  // the block.
  const bool lineFeedFollows = *p == kReturn && p + 1 < limit && p[1] == kLineFeed;
  source.advanceTo(p + (lineFeedFollows ? 2 : 1));
  return true;
}

}  // namespace

std::string_view readTextItem(ByteSource& source, Text& scratch) {
  const int first = firstByteOfItem(source);
  scratch.clear();
  if (first == kQuote) {
    readQuoted(source, scratch);
    return scratch;
  }
  std::string_view item;
  if (!isSpecialInItem(static_cast<unsigned char>(first)) && readPlainItemInBlock(source, item)) {
    const char* afterReturn = item.data() + item.size() + 1;
    if (item.data()[item.size()] == kReturn && source.cursor() == afterReturn &&
        afterReturn == source.limit()) {
      // The line feed may lie in the next block, which replaces the one the item points into.
      item = scratch.assign(item);
      consumeLineFeedAfterReturn(source);
    }
    return trimmedUnquoted(item);
  }
  finishUnquoted(source, readUnquoted(source, first, scratch, UnquotedItem::kText));
  return trimmedUnquoted(scratch);
}

Text readTextItem(ByteSource& source) {
  Text scratch;
  return Text(readTextItem(source, scratch));
}

Text readNumberItemText(ByteSource& source) {
  const int first = firstByteOfItem(source);
  Text content;
  finishUnquoted(source, readUnquoted(source, first, content, UnquotedItem::kNumber));
  return content;
}

Single readNumberItem(ByteSource& source) {
  return numericValue(readNumberItemText(source));
}

}  // namespace mosswick
