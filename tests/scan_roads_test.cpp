#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/board_run.h"
#include "support/config_files.h"
#include "support/crlf.h"
#include "support/log_builder.h"

namespace mosswick {
namespace {

using testing::Board;
using testing::LogBuilder;
using testing::runBoard;
using testing::RunRecord;

// Runs the board both ways and expects the quick run to show and leave what the run item by
// item shows and leaves, for reads of any size.
void expectSameRuns(Board board, const std::vector<size_t>& readLimits) {
  const RunRecord plain = runBoard(board, ScanRoad::kItemByItem);
  for (const size_t limit : readLimits) {
    board.readLimit = limit;
    SCOPED_TRACE("reads of at most " + std::to_string(limit) + " bytes");
    EXPECT_EQ(firstDifference(plain, runBoard(board, ScanRoad::kQuick)), "");
  }
}

const std::vector<size_t> kReadLimits = {static_cast<size_t>(-1), 1, 3, 100};

std::string visits(long first, long last) {
  LogBuilder log;
  log.opening();
  for (long n = first; n <= last; ++n) {
    log.visit(n, n % 2 == 0 ? "DORIS PEAK" : "GUS HOLLOWAY",
              "03-" + std::to_string(10 + n % 9) + "-94", n % 3 == 0 ? "0" : "14400");
  }
  return log.bytes();
}

// A resume number of 268,435,488 or more in size has a target that rounds back to it, so the
// skip ends after its first item unless that item is a header of another number; at
// 268,435,456 the target is 16 below and no header of the host's form carries it.
TEST(ScanRoads, EveryResumeAndLogEndsAsTheRunItemByItem) {
  const std::string header1E9 = "Caller #  1E+09   Node 1";
  LogBuilder bobFirst;
  bobFirst.header(1).name("BOB JONES", "21:14:07", "03-15-94", "2400");
  bobFirst.line("Download  QWKPACK.ZIP").logOff("BOB JONES", "21:40:55");
  LogBuilder headerThenHuge;
  headerThenHuge.opening().header(5).line(header1E9).name("ANN", "21:14:07", "03-15-94", "2400");
  headerThenHuge.logOff("ANN", "21:40:55");
  LogBuilder hugeFirst;
  hugeFirst.opening().line(header1E9).name("ANN", "21:14:07", "03-15-94", "2400");
  hugeFirst.logOff("ANN", "21:40:55");
  const std::string clean = visits(1220, 1240);
  const struct {
    const char* name;
    std::string log;
  } logs[] = {
      {"no bytes", ""},
      {"only the first item", LogBuilder().opening().bytes()},
      {"the first item and spaces", LogBuilder().opening().bytes() + "    "},
      {"one item after the first", LogBuilder().opening().line("Download  X").bytes()},
      {"one header after the first", LogBuilder().opening().header(1225).bytes()},
      {"a visit whose header is the first item", bobFirst.bytes()},
      {"a huge header after another", headerThenHuge.bytes()},
      {"a huge header first", hugeFirst.bytes()},
      {"a header whose number goes on past a lone line feed",
       LogBuilder().opening().line("Download  X").bytes() + "Caller # 9E\n 190D\r\n" + clean},
      {"visits 1220 to 1240", clean},
      {"target 1225 the skip's first item",
       LogBuilder().opening().bytes() + clean.substr(clean.find("Caller #   1225"))},
      {"target 1225 the skip's second item", LogBuilder().opening().line("Download  X").bytes() +
                                                 clean.substr(clean.find("Caller #   1225"))},
      {"target 1225 the skip's last item", visits(1200, 1224) + "Caller #   1225   Node 1\r\n"},
  };
  const char* resumes[] = {"0",         "1235",       "1236",       "9999",  "268435456",
                           "268435488", "-268435456", "-268435488", "1E+09", "-1E+09",
                           "3.4E+38",   "1E+30",      "268435472",  "1.5",   "-3",
                           "1E+09 ",    "&H10",       "12%",        "1235!", ""};
  for (const auto& log : logs) {
    for (const char* resume : resumes) {
      SCOPED_TRACE(std::string(log.name) + ", resume \"" + resume + "\"");
      expectSameRuns({resume, "9600", log.log}, kReadLimits);
    }
  }
}

// The skip's item is the visit's name line, so the visit it commits has no name and keeps the
// resume number: the first row shows it, with the visit's counts and no speed.
TEST(ScanRoads, AHugeResumeNumberEndsTheSkipAtItsFirstItem) {
  LogBuilder log;
  log.header(1).name("BOB JONES", "21:14:07", "03-15-94", "2400");
  log.line("Download  QWKPACK.ZIP").logOff("BOB JONES", "21:40:55");
  for (const ScanRoad road : {ScanRoad::kItemByItem, ScanRoad::kQuick}) {
    const RunRecord record = runBoard({" 1E+09 ", "9600", log.bytes()}, road);
    ASSERT_EQ(record.status, 0);
    const std::vector<std::string> lines = testing::crlfLines(record.files.at(testing::kPlain));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[5].substr(6, 46), "01E+09   No Record          00-00-00  00:00:00") << lines[5];
    EXPECT_EQ(record.notices, "");
  }
}

// Logs of several blocks with an unusual byte at a block's edge, or at the edge of the blocks
// kept for the end, for runs without a skip, with a skip near the end and with one that
// misses.
TEST(ScanRoads, UnusualBytesAtTheEdgesOfBlocksEndAsTheRunItemByItem) {
  const std::string clean = visits(1, 30000);
  constexpr size_t kBlock = 65536;
  const std::string unusual[] = {std::string(1, '\0'), "\n", "\"", ",", "#", "\x1A", " "};
  const size_t keptEdge = clean.size() - 8 * kBlock;
  std::mt19937 random(20);
  for (const size_t edge : {kBlock, 3 * kBlock, keptEdge, keptEdge + kBlock}) {
    for (const long offset : {-2L, -1L, 0L, 1L}) {
      std::string log = clean;
      const std::string& bytes = unusual[random() % std::size(unusual)];
      log.insert(static_cast<size_t>(static_cast<long>(edge) + offset), bytes);
      for (const char* resume : {"0", "29990", "99999"}) {
        SCOPED_TRACE("at " + std::to_string(edge) + std::to_string(offset) + ", resume " + resume);
        expectSameRuns({resume, "9600", log}, {static_cast<size_t>(-1)});
      }
    }
  }
}

// A Ctrl-Z about where a read ends: in the bytes the survey of a block looks ahead into, just
// before them, or where the next read begins; without a skip, with one whose target is the last
// header before the Ctrl-Z, and with one that meets none.
TEST(ScanRoads, ACtrlZAboutAReadsEndEndsAsTheRunItemByItem) {
  const std::string clean = visits(1, 200);
  for (size_t at = 3 * 4096 - 140; at < 3 * 4096 + 40; at += 3) {
    const std::string log = clean.substr(0, at) + "\x1A" + clean.substr(at);
    const std::string lastBefore =
        std::to_string(std::stol(clean.substr(clean.rfind("Caller #", at) + 8, 7)));
    for (const std::string& resume : {std::string("0"), lastBefore, std::string("99999")}) {
      SCOPED_TRACE("at " + std::to_string(at) + ", resume " + resume);
      expectSameRuns({resume, "9600", log}, {4096});
    }
  }
}

// Lines that the quick scan cannot settle, anywhere in logs of many blocks, one or several: the
// scan goes on item by item from before them, and ends as the run item by item does.
TEST(ScanRoads, UnusualLinesAnywhereInALongLogEndAsTheRunItemByItem) {
  const std::string clean = visits(1, 12000);
  const std::string unusual[] = {
      "\"QUOTED, NAME\" called at 21:14:07 on 03-15-94 - connected at   2400 bps",
      std::string("NUL\0inside", 11),
      "Line\nfeed alone",
      "Caller #1E99999",
      "X called at 21:14:07 on 03-15-94 - connected at   9E99 bps",
      std::string(33000, 'x'),
      "Caller #1E+09   Node 1",
      "\x1A",
  };
  std::mt19937 random(22);
  for (int round = 0; round < 24; ++round) {
    std::string log = clean;
    for (int planted = 1 + static_cast<int>(random() % 2); planted > 0; --planted) {
      // Anywhere, or among the visits that the bulletins show.
      const size_t from = round % 2 == 0 ? random() % log.size() : log.size() - random() % 3000;
      size_t at = log.find("\r\n", from);
      at = at == std::string::npos ? log.size() : at + 2;
      log.insert(at, unusual[random() % std::size(unusual)] + "\r\n");
    }
    const char* resumes[] = {"0", "11990", "99999", "6000"};
    const char* resume = resumes[random() % std::size(resumes)];
    SCOPED_TRACE("round " + std::to_string(round) + ", resume " + resume);
    expectSameRuns({resume, "9600", log}, {static_cast<size_t>(-1), 4096});
  }
}

// Many lines the quick scan cannot settle through one long log, and items that run on over
// several blocks or past all the blocks kept for the end (NUL runs, a quoted text with line
// ends in it): the scan item by item takes each, and the survey the log after it.
TEST(ScanRoads, UnusualStretchesThroughALongLogEndAsTheRunItemByItem) {
  const std::string clean = visits(1, 12000);
  auto atLineStart = [&](const std::string& log, size_t from) {
    const size_t at = log.find("\r\n", from);
    return at == std::string::npos ? log.size() : at + 2;
  };
  std::mt19937 random(23);
  std::string many = clean;
  for (int k = 0; k < 40; ++k) {
    const std::string line = k % 3 == 0   ? std::string("N\0L", 3)
                             : k % 3 == 1 ? "\"QUOTED, NAME\""
                                          : "Line\nfeed alone";
    many.insert(atLineStart(many, random() % many.size()), line + "\r\n");
  }
  std::string nulRun = clean;
  nulRun.insert(atLineStart(nulRun, nulRun.size() / 3), std::string(100000, '\0') + "\r\n");
  std::string longNulRun = clean;
  longNulRun.insert(atLineStart(longNulRun, longNulRun.size() / 4),
                    std::string(700000, '\0') + "\r\n");
  std::string quotedLines = clean;
  for (const size_t edge : {size_t{65536}, size_t{5 * 65536}, clean.size() - 3 * 65536}) {
    quotedLines.insert(atLineStart(quotedLines, edge - 40),
                       "\"QUOTED,\r\nLINES\r\n" + std::string(80, 'x') + "\"\r\n");
  }
  for (const auto& [name, log] :
       {std::pair{"many unusual lines", many}, std::pair{"a run of NULs over blocks", nulRun},
        std::pair{"a run of NULs past the kept blocks", longNulRun},
        std::pair{"quoted line ends at block edges", quotedLines}}) {
    for (const char* resume : {"0", "11990", "99999"}) {
      SCOPED_TRACE(std::string(name) + ", resume " + resume);
      expectSameRuns({resume, "9600", log}, {static_cast<size_t>(-1), 4096});
    }
  }
}

// A line the quick scan cannot settle in a log's last, short block: the scan item by item goes
// on from an item boundary close before it, among the visits that the bulletins show.
TEST(ScanRoads, UnusualLinesInAShortLastBlockEndAsTheRunItemByItem) {
  const std::string clean = visits(1, 3000);
  for (const size_t past : {size_t{40}, size_t{300}, size_t{900}, size_t{1700}}) {
    for (const std::string& unusual :
         {std::string("NUL\0inside\r\n", 13), std::string("\"QUOTED, NAME\"\r\n")}) {
      // The log ends that far past a block's end; the line goes in just before its last line.
      const size_t end = clean.find("\r\n", 5 * 65536 + past) + 2;
      std::string log = clean.substr(0, end);
      log.insert(log.rfind("\r\n", log.size() - 3) + 2, unusual);
      for (const char* resume : {"0", "2000", "99999"}) {
        SCOPED_TRACE(std::to_string(past) + " bytes past the block, resume " + resume);
        expectSameRuns({resume, "9600", log}, {static_cast<size_t>(-1)});
      }
    }
  }
}

// A skip that meets no target ends as a run without a skip, for logs of one block or many:
// whether the kept blocks hold a window's visits or not, whether the skip's first item is a
// header, a line that ends the scan there, or one before an unusual byte further on.
TEST(ScanRoads, ASkipThatMeetsNoTargetEndsAsTheRunItemByItem) {
  const std::string longLog = visits(1, 12000);
  LogBuilder longVisitsLast;
  longVisitsLast.line(visits(1, 6000));
  for (long n = 6001; n <= 6012; ++n) {
    longVisitsLast.visit(n, "SLOW");
    for (int k = 0; k < 2500; ++k) longVisitsLast.line("Download  QWKPACK" + std::to_string(k));
  }
  LogBuilder headerFirst;
  headerFirst.header(7).line(visits(8, 6000));
  LogBuilder raisingFirst;
  raisingFirst.opening().line("X called at 21:14:07 on 03-15-94 - connected at   9E99 bps");
  raisingFirst.line(visits(1, 6000));
  std::string nulInside = longLog;
  nulInside.insert(nulInside.find("\r\n", nulInside.size() / 2) + 2, std::string("N\0L\r\n", 5));
  // The first item the skip reads item by item a header, whose long number a shorter later one
  // writes over only in part.
  LogBuilder headerAtAStretch;
  headerAtAStretch.opening().separator().header(5555).name("FIRST", "21:14:07", "03-15-94", "2400");
  headerAtAStretch.logOff("FIRST", "21:40:55").line(std::string("N\0L", 3));
  while (headerAtAStretch.bytes().size() < 200000) headerAtAStretch.visit(66, "MIDDLE");
  for (long n = 0; n < 400; ++n) headerAtAStretch.visit(1 + n % 9, "LAST");
  for (const auto& [name, log] :
       {std::pair{"one block", visits(1, 40)}, std::pair{"many blocks", longLog},
        std::pair{"long visits last", longVisitsLast.bytes()},
        std::pair{"a header first", headerFirst.bytes()},
        std::pair{"a raising speed first", raisingFirst.bytes()},
        std::pair{"a NUL in the middle", nulInside},
        std::pair{"a header first in a stretch read item by item", headerAtAStretch.bytes()}}) {
    for (const char* resume : {"99999", "5", "-40"}) {
      SCOPED_TRACE(std::string(name) + ", resume " + resume);
      expectSameRuns({resume, "9600", log}, {static_cast<size_t>(-1), 4096});
    }
  }
}

// The activity line and the last-date line are written over without being blanked: a longer
// caller number or a wider date leaves cells beside a shorter one. In logs of many blocks the
// cells left by numbers and dates far before the log's end show as the run item by item
// leaves them: a renumbered log, numbers that shrink step by step, dates cut short at the end.
TEST(ScanRoads, CellsLeftByEarlierNumbersAndDatesShowAsInTheRunItemByItem) {
  LogBuilder renumbered;
  renumbered.opening();
  for (long n = 9999990; n <= 9999999; ++n) renumbered.visit(n, "BEFORE");
  for (long n = 1; n <= 6000; ++n) renumbered.visit(n, "AFTER");
  LogBuilder shrinking;
  shrinking.opening().visit(1234567, "FIRST").visit(12345, "SECOND");
  for (long n = 1; n <= 6000; ++n) shrinking.visit(n % 90, "LATER");
  LogBuilder shortDates;
  shortDates.opening().visit(1, "EARLY", "03-15-94");
  for (long n = 2; n <= 6000; ++n) {
    shortDates.separator().header(n).line("LATER called at 21:14:07 on 03-1");
    shortDates.logOff("LATER", "21:40:55");
  }
  for (const auto& [name, log] : {std::pair{"renumbered", renumbered.bytes()},
                                  std::pair{"shrinking numbers", shrinking.bytes()},
                                  std::pair{"dates cut short", shortDates.bytes()}}) {
    for (const char* resume : {"0", "5990", "99999"}) {
      SCOPED_TRACE(std::string(name) + ", resume " + resume);
      expectSameRuns({resume, "9600", log}, {static_cast<size_t>(-1), 4096});
    }
  }
}

}  // namespace
}  // namespace mosswick
