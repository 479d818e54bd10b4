#include "scan/marked_item_reader.h"

#include <algorithm>

#include "base/error.h"

namespace mosswick {

void MarkedItemReader::markBlock() {
  const char* const start = source_.blockStart();
  marks_.mark(start, static_cast<size_t>(source_.limit() - start), purpose_);
  markedBlock_ = source_.blocksLoaded();
  nextSpecial_ = 0;
}

void MarkedItemReader::passItemsWithoutHash() {
  const char* const start = source_.blockStart();
  const char* const limit = source_.limit();
  const char* const p = source_.cursor();
  if (p == nullptr || p >= limit) return;
  if (source_.blocksLoaded() != markedBlock_) markBlock();
  const size_t from = static_cast<size_t>(p - start);
  const size_t size = static_cast<size_t>(limit - start);
  // Items that end within 32768 bytes of the cursor are not over the text limit, which the
  // plain reader raises.
  size_t stop = std::min(size, from + static_cast<size_t>(kMaxTextLength) + 1);
  stop = nextMark(marks_.hashesAndQuotes.data(), from, stop);
  stop = nextMark(marks_.specials.data(), from, stop);
  // The last item passed ends before the stop, with the byte after its end in the block.
  size_t last = lastMark(marks_.ends.data(), from, stop);
  if (last != stop && last + 1 >= size) last = lastMark(marks_.ends.data(), from, last);
  if (last == stop || last + 1 >= size) return;
  source_.advanceTo(afterItemEnd(start + last));
}

void MarkedItemReader::tooLong() {
  raiseError(kIllegalFunctionCall, Operation::kItemReader);
}

std::string_view MarkedItemReader::nextPlainly(Text& scratch) {
  return readTextItem(source_, scratch);
}

}  // namespace mosswick
