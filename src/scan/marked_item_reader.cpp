#include "scan/marked_item_reader.h"

#include "base/error.h"

namespace mosswick {

void MarkedItemReader::markBlock() {
  const char* const start = source_.blockStart();
  marks_.mark(start, static_cast<size_t>(source_.limit() - start));
  markedBlock_ = source_.blocksLoaded();
}

void MarkedItemReader::tooLong() {
  raiseError(kIllegalFunctionCall, Operation::kItemReader);
}

std::string_view MarkedItemReader::nextPlainly(Text& scratch) {
  return readTextItem(source_, scratch);
}

}  // namespace mosswick
