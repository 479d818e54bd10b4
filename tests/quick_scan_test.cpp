#include "scan/quick_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "support/log_builder.h"
#include "support/scan_runs.h"

namespace mosswick {
namespace {

using testing::LogBuilder;
using testing::ScanOutcome;
using testing::scanPlainly;
using testing::scanQuickly;

// Visits numbered from `first`, with activity lines of every kind and a date that changes,
// after the log's first line unless they go on a log.
std::string visits(long first, long count, bool opening = true) {
  LogBuilder log;
  if (opening) log.opening();
  for (long n = first; n < first + count; ++n) {
    const std::string user = n % 3 == 0 ? "DORIS PEAK" : "GUS HOLLOWAY";
    const std::string date = "03-" + std::to_string(10 + n / 7 % 18) + "-94";
    log.separator().header(n).name(user, "21:14:07", date, n % 4 == 0 ? "0" : "14400");
    if (n % 2 == 0) log.line("Download  QWKPACK.ZIP");
    if (n % 5 == 0) log.line("Upload    NODELIST.A42").line("Exec door LORD");
    if (n % 7 == 0) log.line("No activity during this call");
    log.logOff(user, "21:40:55");
  }
  return log.bytes();
}

// The last report of one of the kinds: what the display shows in their place at the end.
std::string last(const ScanOutcome& outcome, std::vector<std::string> kinds) {
  std::string found;
  for (const std::string& call : outcome.display.calls) {
    for (const std::string& kind : kinds) {
      if (call.rfind(kind, 0) == 0) found = call;
    }
  }
  return found;
}

// The quick scan ends as the plain scan does, in reads of any size.
void expectSameEnd(const std::string& log, size_t block, Single resume) {
  const ScanOutcome plain = scanPlainly(log, 65536, resume);
  const ScanOutcome quick = scanQuickly(log, block, resume);
  SCOPED_TRACE("block " + std::to_string(block) + ", resume " + numberText(resume));
  EXPECT_TRUE(testing::sameEnd(quick, plain));
  EXPECT_EQ(quick.window.count(), plain.window.count());
  // The display ends showing what it shows after the plain scan: the activity line, which a
  // caller number, the skip's number or a blank fills, and the date.
  EXPECT_EQ(last(quick, {"caller", "search", "clear"}), last(plain, {"caller", "search", "clear"}));
  EXPECT_EQ(last(quick, {"date"}), last(plain, {"date"}));
}

TEST(QuickScan, EndsAsThePlainScanDoesForEveryResumeAndReadSize) {
  for (const long count : {0L, 3L, 10L, 11L, 40L, 1500L}) {
    const std::string log = visits(1000, count);
    const long lastCaller = 1000 + count - 1;
    const std::vector<Single> resumes = {0,
                                         static_cast<Single>(lastCaller + 1),
                                         static_cast<Single>(1000 + count / 2 + 10),
                                         static_cast<Single>(lastCaller + 5),
                                         7,
                                         -3};
    for (const Single resume : resumes) {
      for (const size_t block : {size_t{1}, size_t{70}, size_t{700}, size_t{4096}, size_t{65536}}) {
        expectSameEnd(log, block, resume);
      }
    }
  }
}

// The screen is drawn once, and the log read once, with a skip or without, whether the skip
// meets its target or not, for a log of the host's own lines and for one with lines in it that
// the quick scan reads item by item, the skip's too.
TEST(QuickScan, ReadsALogOnceWhateverItHolds) {
  std::string unusual = visits(1000, 1500);
  for (const size_t share : {size_t{10}, size_t{2}, size_t{1}}) {
    const size_t at = unusual.find("\r\n", unusual.size() - unusual.size() / share) + 2;
    unusual.insert(at, std::string("\"QUOTED, NAME\"\r\nN\0L\r\nLINE\nFEED\r\n", 33));
  }
  struct Case {
    std::string log;
    Single resume;
    size_t readings;
    Single sysopSpeed = 9600;
  };
  // Two stretches the skip reads item by item, the first beginning with a header.
  LogBuilder twoStretches;
  twoStretches.opening().separator().header(5555).line(std::string("N\0L", 3));
  while (twoStretches.bytes().size() < 200000) twoStretches.visit(66, "MIDDLE");
  twoStretches.line(std::string("N\0L", 3));
  for (long n = 77; twoStretches.bytes().size() < 400000; ++n) twoStretches.visit(n, "LATER");
  // A local speed that a commit may overflow leaves the log to the scan item by item.
  std::vector<Case> cases = {{unusual, 0, 1},
                             {unusual, 2495, 1},
                             {unusual, 7, 1},
                             {twoStretches.bytes(), 1E+8f, 1},
                             {visits(1000, 40), 0, 1, 1E+37f},
                             {visits(1000, 40), 1035, 1, -1E+37f},
                             // The Ctrl-Z a DOS program may end the log with.
                             {visits(1000, 1500) + "\x1A", 0, 1},
                             {visits(1000, 1500) + "\x1A", 2495, 1},
                             {visits(1000, 1500) + "\x1A", 7, 1}};
  for (const long count : {0L, 40L, 1500L}) {
    for (const Single resume : {Single{0}, static_cast<Single>(1000 + count - 5), Single{7}}) {
      cases.push_back({visits(1000, count), resume, 1});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.log.size()) + " bytes, resume " + numberText(c.resume));
    const ScanOutcome quick = scanQuickly(c.log, 65536, c.resume, c.sysopSpeed);
    EXPECT_EQ(quick.bytesRead, c.readings * c.log.size());
    EXPECT_EQ(std::count(quick.display.calls.begin(), quick.display.calls.end(), "start again"), 0);
  }
}

TEST(QuickScan, ItemsCutAnywhereByCommasAndBlanksEndAsInThePlainScan) {
  LogBuilder log;
  log.opening();
  for (long n = 1; n <= 30; ++n) {
    log.separator().line("  Caller #" + std::to_string(n) + ",Node 1,x#y");
    log.line("\tSYSOP called at 21:14:07 on 03-15-94 - connected at    300 bps   ");
    log.line("Download A,Upload B, Exec C,off at 21:00:00, more");
    log.line("  #  #    # \"mid\" quote#, ,,  ");
    log.line("SYSOP logged off at 21:40:55");
  }
  for (const size_t block : {size_t{1}, size_t{13}, size_t{64}, size_t{4096}, size_t{65536}}) {
    for (const Single resume : {Single{0}, Single{25}, Single{40}}) {
      expectSameEnd(log.bytes(), block, resume);
    }
  }
}

// The skip compares a number written as the host writes it by its bytes, and reads any other.
TEST(QuickScan, ASkipMeetsItsTargetWrittenInAnyForm) {
  for (const char* target : {"   1225", "0001225", "1225   ", " 12 25 ", "1225.0 ", "1.225E3"}) {
    SCOPED_TRACE(target);
    LogBuilder log;
    log.opening();
    for (long n = 1200; n <= 1240; ++n) {
      log.separator();
      if (n == 1225) {
        log.line(std::string("Caller #") + target + "   Node 1");
      } else {
        log.header(n);
      }
      log.name("GUS", "21:14:07", "03-15-94", "2400").logOff("GUS", "21:40:55");
    }
    for (const size_t block : {size_t{64}, size_t{65536}}) {
      expectSameEnd(log.bytes(), block, 1235);
      EXPECT_EQ(scanQuickly(log.bytes(), block, 1235).skipMissedTarget, false);
    }
  }
}

TEST(QuickScan, ACtrlZEndsTheLogThere) {
  const std::string log = visits(1, 30) + "\x1A" + visits(100, 5);
  for (const size_t block : {size_t{7}, size_t{4096}, size_t{65536}}) {
    expectSameEnd(log, block, 0);
    expectSameEnd(log, block, 25);
  }
}

// A Ctrl-Z about where a read ends: in the bytes the survey of a block looks ahead into, just
// before them, or where the next block begins. The log ends there, and is read once also where
// the skip meets no target.
TEST(QuickScan, ACtrlZAboutAReadsEndEndsTheLogThereReadOnce) {
  const std::string log = visits(1, 200);
  for (size_t at = 3 * 4096 - 140; at < 3 * 4096 + 40; ++at) {
    SCOPED_TRACE(at);
    const std::string cut = log.substr(0, at) + "\x1A" + log.substr(at);
    // No skip, skips to a target far before and to the last before the Ctrl-Z, one that meets
    // none.
    const Single lastBefore = std::stof(log.substr(log.rfind("Caller #", at) + 8, 7));
    for (const Single resume : {Single{0}, Single{25}, lastBefore, Single{99999}}) {
      expectSameEnd(cut, 4096, resume);
      const ScanOutcome quick = scanQuickly(cut, 4096, resume);
      EXPECT_LE(quick.bytesRead, at + 2 * 4096);
      EXPECT_EQ(std::count(quick.display.calls.begin(), quick.display.calls.end(), "start again"),
                0);
    }
  }
}

// What an item gives may depend on bytes far before it, or end the scan with an error: such a
// log ends as the plain scan ends it, whether the quick scan settles it or leaves it to the
// plain one. A "#" far from its item's start matters only to the skip, which reads caller
// numbers; the scan reads one only to raise an error.
TEST(QuickScan, ItemsThatHangOnFarBytesOrRaiseEndAsInThePlainScan) {
  const std::string clean = visits(1, 20);
  const size_t middle = clean.find("\r\n", clean.size() / 2) + 2;
  const std::string cases[] = {
      "  \"QUOTED, \r\n NAME\" called at 21:14:07\r\n",
      std::string("Download\0X\r\n", 12),
      "Upload\nX\r\n",
      "Caller #1E99999\r\n",
      "Caller #99999%\r\n",
      "X called at 21:14:07 on 03-15-94 - connected at   9E99 bps\r\n",
      std::string(32800, 'x') + "\r\n",
      std::string(32767, 'x') + "\r\n",
      std::string(32768, 'x') + "\r\n",
      std::string(80, ' ') + "Caller #    100\r\n",
      // Many "#" and double quotes in items, a header's "#" among them and after them.
      "Exec door " + std::string(60, '#') + "\r\n",
      "Exec door x\"x\"x\"x\"x\"\"\r\n",
      "AB#CDEF#     12\r\n",
      "####,ABCDEFG#     13\r\n",
      "##### \"#\",  \"Caller #     14\r\n",
      "X#\r\n" + std::string(80, ' ') + "Caller #    100\r\n",
      // "#" in an item that began far before them, and a header in the next item.
      std::string(70, 'x') + std::string(100, '#') + "\r\n  Caller #    100\r\n",
      "X" + std::string(70, ' ') + "##      12\r\n",
      // Double quotes after each kind of byte: one after a comma, a line's end or spaces alone
      // begins a quoted item, here one that holds a header.
      "X,\"Caller #    999, x\"\r\n",
      "X\r\n\"Caller #    998, y\"\r\n",
      "X\r\"Caller #    994, u\"\r\n",
      "X,   \"Caller #    997, z\"\r\n",
      "X,\t\"Caller #    996, w\"\r\n",
      "X,x\"\"\" \"Caller #    995, v\"" + std::string(60, '"') + "\r\n",
      "X \" \" \"  \"   \", \"Caller #    994, w\"\r\n",
      // Cut off by the log's end inside the number or the speed field.
      "Caller #    12",
      "Caller #  1E99",
      "X called at 21:14:07 on 03-15-94 - connected at  1",
      "X called at 21:14:07 on 03-15-94 - connected at   9E",
      "X called at 21:14:07 on 03-15-94 - connected at  9E9",
  };
  // No skip, a skip whose target (caller 2) comes before the bytes, one whose target (caller
  // 90) the planted header carries, and one whose target no header carries, which skips them
  // and then reads the log again.
  for (const std::string& inserted : cases) {
    SCOPED_TRACE(inserted.substr(0, 20));
    for (const std::string& log :
         {clean.substr(0, middle) + inserted + clean.substr(middle), clean + inserted}) {
      for (const size_t block : {size_t{64}, size_t{65536}}) {
        for (const Single resume : {Single{0}, Single{12}, Single{110}, Single{99999}}) {
          expectSameEnd(log, block, resume);
        }
      }
    }
  }
}

// Where the survey takes the log again after bytes it could not settle, the item there may be a
// quoted one, here holding the skip's target, whatever the reads' size.
TEST(QuickScan, AQuotedItemWhereTheSurveyGoesOnEndsAsInThePlainScan) {
  std::string log = visits(1, 20) + std::string("N\0L\r\n", 5);
  for (int n = 0; n < 40; ++n) log += "\"Caller #    " + std::to_string(90 + n) + ", s\"\r\n";
  log += visits(200, 1000, false);
  for (size_t block = 1; block <= 64; ++block) {
    for (const Single resume : {Single{0}, Single{100}, Single{139}}) {
      expectSameEnd(log, block, resume);
    }
  }
}

// The skip's survey looks for no name lines: after its target, the rest of that block is
// searched for them, here far before the blocks kept for the end.
TEST(QuickScan, ASpeedJustAfterTheSkipsTargetEndsAsInThePlainScan) {
  const std::string badSpeed = "X called at 21:14:07 on 03-15-94 - connected at   9E99 bps\r\n";
  const std::string log = visits(1, 5) + badSpeed + visits(6, 4000, false);
  for (const Single resume : {Single{0}, Single{12}}) expectSameEnd(log, 65536, resume);
  expectSameEnd(visits(1, 5) + visits(6, 4000, false), 65536, 12);
}

// Logs of our own layout with the unusual lines of real ones mixed in at random: whatever the
// quick scan settles, it settles as the plain scan ends.
TEST(QuickScan, LogsWithUnusualLinesAtRandomEndAsThePlainScanOrGoToIt) {
  const std::vector<std::string> unusual = {
      "\"QUOTED, NAME\" called at 21:14:07 on 03-15-94 - connected at   2400 bps",
      "A \"quote\" inside, and a comma",
      std::string("NUL\0inside", 11),
      "Caller #0001234   Node 1",
      "  Caller #   77   Node 1",
      "Caller #1E99999",
      "X called at 21:14:07 on 03-15-94 - connected at   9E99 bps",
      "Download A,Upload B,off at 22:00:00",
      "------- #  1234",
      "Line\nfeed alone",
      std::string(33000, 'x'),
      "\x1A"};
  std::mt19937 random(15);
  for (int round = 0; round < 150; ++round) {
    const long count = static_cast<long>(random() % 400);
    std::string log = visits(1000, count);
    for (int inserted = static_cast<int>(random() % 3); inserted > 0; --inserted) {
      size_t at = log.find("\r\n", random() % (log.size() + 1));
      at = at == std::string::npos ? log.size() : at + 2;
      log.insert(at, unusual[random() % unusual.size()] + "\r\n");
    }
    const size_t blocks[] = {1, 7, 64, 100, 4096, 65536};
    const size_t block = blocks[random() % 6];
    const Single resumes[] = {0, static_cast<Single>(1000 + random() % (count + 20)), 7};
    const Single resume = resumes[random() % 3];
    SCOPED_TRACE("round " + std::to_string(round));
    expectSameEnd(log, block, resume);
  }
}

// A visit takes the name and caller number last given before it: the kept blocks of the log's
// end may not give them.
TEST(QuickScan, AWindowThatTakesItsNamesFromEarlierBlocksEndsAsInThePlainScan) {
  LogBuilder log;
  log.opening().visit(1, "EARLY NAME");
  for (int i = 0; i < 2000; ++i) log.line("Download  QWKPACK.ZIP").logOff("", "21:40:55");
  for (const size_t block : {size_t{4096}, size_t{65536}}) expectSameEnd(log.bytes(), block, 0);
}

}  // namespace
}  // namespace mosswick
