/*
 * Runs board and scan code over an input file named by an environment variable and prints what
 * happened, for reading by eye. Each test skips itself when its variable is unset, and none
 * asserts anything about the results, so differences show up only in the printed output. The board
 * test reads DBG_INPUT, while the two scan tests share DBG_QS and so can be run on the same bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/board_run.h"
namespace mosswick {
TEST(ZZDebug, Dump) {
  const char* path = std::getenv("DBG_INPUT");
  if (!path) GTEST_SKIP();
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  size_t r = bytes.find('\n');
  size_t sp = bytes.find('\n', r + 1);
  // The first two lines fill the first two fields and the rest, newlines included, fills the
  // third: "ab\ncd\nef" gives r = 2 and sp = 5, hence "ab", "cd" and "ef".
  testing::Board board{bytes.substr(0, r), bytes.substr(r + 1, sp - r - 1), bytes.substr(sp + 1)};
  if (const char* lim = std::getenv("DBG_LIMIT")) board.readLimit = std::strtoull(lim, nullptr, 10);
  for (ScanRoad road : {ScanRoad::kItemByItem, ScanRoad::kQuick}) {
    const testing::RunRecord rec = testing::runBoard(board, road);
    std::printf("%s config: [%s]\n", road == ScanRoad::kQuick ? "quick" : "plain",
                rec.files.at("C:\\SF\\WORK\\MOSSWICK.CFG").c_str());
    std::printf("notices: %s\n", rec.notices.c_str());
    for (size_t k = 0; k < rec.paints.size(); ++k) {
      std::string row;
      for (int c = 1; c <= 80; ++c) row += static_cast<char>(rec.paints[k].cell(15, c).character);
      std::printf("%s paint %zu row15: [%s]\n", road == ScanRoad::kQuick ? "quick" : "plain", k + 1,
                  row.c_str());
    }
  }
}
}  // namespace mosswick
#include "base/error.h"
#include "base/item_reader.h"
#include "scan/caller_header.h"
#include "support/scan_runs.h"
#include "support/string_source.h"
namespace mosswick {
TEST(ZZDebug, Quick) {
  const char* path = std::getenv("DBG_QS");
  if (!path) GTEST_SKIP();
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  // Two fixed resume points, then up to three taken from caller headers in the input, each 10 past
  // its header's number: 100 gives 110.
  std::vector<Single> resumes = {0, -3};
  testing::StringSource items(bytes, 65536);
  // A NumberedError ends the collecting early, and the resume points found so far are still used.
  try {
    while (resumes.size() < 5) {
      if (const auto number = callerHeaderNumber(readTextItem(items)))
        resumes.push_back(toSingle(*number + 10.0));
    }
  } catch (const NumberedError&) {
  }
  for (const Single resume : resumes) {
    // The plain scan is the reference; each printed pair is quick/plain, and agreement prints
    // nothing.
    const testing::ScanOutcome plain = testing::scanPlainly(bytes, 65536, resume);
    for (size_t block : {size_t{300}}) {
      const testing::ScanOutcome quick = testing::scanQuickly(bytes, block, resume);
      if (!testing::sameEnd(quick, plain)) {
        std::printf("resume %g block %zu: skip %d/%d %g/%g caller %g/%g window %d/%d\n", resume,
                    block, quick.skipMissedTarget, plain.skipMissedTarget, quick.skipCallerNumber,
                    plain.skipCallerNumber, quick.state.visit.callerNumber,
                    plain.state.visit.callerNumber, quick.window.count(), plain.window.count());
      }
    }
  }
}
}  // namespace mosswick
#include "scan/line_scanner.h"
namespace mosswick {
TEST(ZZDebug, Plain) {
  const char* path = std::getenv("DBG_QS");
  if (!path) GTEST_SKIP();
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  testing::StringSource source(bytes, 65536);
  ScanState state;
  CallerWindow window;
  testing::RecordingDisplay d;
  LineScanner scanner(state, window, 9600, d);
  int n = 0;
  try {
    // The first item is dropped, so item 1 below is the second in the input.
    readTextItem(source);
    // Only an exception leaves this loop.
    for (;;) {
      Text t = readTextItem(source);
      ++n;
      // Printed before the scan, so the caller number is the one left by earlier items.
      std::printf("item %d: [%s] caller=%g\n", n, std::string(t).c_str(), state.visit.callerNumber);
      scanner.scanLine(t);
    }
  } catch (const NumberedError& e) {
    std::printf("ended by %d after %d items\n", e.code(), n);
  }
}
}  // namespace mosswick
