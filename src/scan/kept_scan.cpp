#include "scan/kept_scan.h"

#include <algorithm>

#include "base/channel_table.h"
#include "base/error.h"
#include "base/item_reader.h"
#include "base/memory_source.h"
#include "base/text.h"
#include "scan/date_width_watch.h"
#include "scan/held_display.h"
#include "scan/line_scanner.h"
#include "scan/no_display.h"

namespace mosswick {
namespace {

constexpr size_t kBlockSize = ChannelTable::kInputBlockSize;

}  // namespace

size_t afterEnd(std::string_view bytes, size_t end) {
  return end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
}

size_t firstEnd(std::string_view bytes, size_t from) {
  const size_t end = bytes.find_first_of(",\r", from);
  return end == std::string_view::npos ? bytes.size() : end;
}

bool scanItems(std::string_view bytes, Single sysopSpeed, ScanState& state, CallerWindow& window,
               ScanDisplay& display) {
  MemorySource source(bytes, std::min(kBlockSize, bytes.size() + 1));
  LineScanner scanner(state, window, sysopSpeed, display);
  Text scratch;
  try {
    for (;;) scanner.scanLine(readTextItem(source, scratch));
  } catch (const NumberedError& error) {
    return error.code() == kInputPastEndOfFile;
  }
}

namespace {

bool settleFrom(std::string_view bytes, Single sysopSpeed, ScanState& state, CallerWindow& window,
                ScanDisplay& display) {
  const size_t boundary = firstEnd(bytes, 0);
  if (boundary == bytes.size()) return false;
  const std::string_view tail = bytes.substr(afterEnd(bytes, boundary));
  ScanState first;
  CallerWindow firstWindow;
  DateWidthWatch watch(display);
  ScanState second;
  second.visit = {1, "?", "?", "?", "?", 1, 1, 1, 1, 1};
  second.speedHundreds = 1;
  CallerWindow secondWindow;
  NoDisplay none;
  if (!scanItems(tail, sysopSpeed, first, firstWindow, watch) ||
      !scanItems(tail, sysopSpeed, second, secondWindow, none)) {
    return false;
  }
  // The first date the scan from the boundary shows may be one the whole log's scan does not
  // show, the date of the visit before the boundary: the same cells, but the cursor stands
  // where the last report left it, so a report must come after that date.
  if (!(first == second) || !(firstWindow == secondWindow) ||
      firstWindow.count() != CallerWindow::kSlots || !watch.fullDateShown ||
      !watch.reportAfterFirstDate) {
    return false;
  }
  state = first;
  window = firstWindow;
  return true;
}

}  // namespace

// The last bytes first, and twice as many each time they do not settle the end, up to
// `longest`: a scan from any boundary that settles the end settles it as the scan of the whole
// log ends. What a scan that does not settle showed is held back.
bool settleFromFirstBoundary(std::string_view bytes, Single sysopSpeed, ScanState& state,
                             CallerWindow& window, ScanDisplay& display, size_t longest) {
  for (size_t tail = kSettledTail; tail <= longest; tail *= 2) {
    const bool whole = tail >= bytes.size();
    HeldDisplay held;
    if (settleFrom(whole ? bytes : bytes.substr(bytes.size() - tail), sysopSpeed, state, window,
                   held)) {
      held.passOn(display);
      return true;
    }
    if (whole) return false;
  }
  return false;
}

}  // namespace mosswick
