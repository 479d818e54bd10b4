/*
 * Feeds log items to a scanner and checks the visit being built in the state, the finished records
 * in the window and the calls made to the display. Header, name and activity lines fill the visit
 * and a log-off line commits it to the next slot, so the order of lines decides what each record
 * holds. Where input comes through the item reader, blanks are trimmed and commas split it before
 * the scanner counts columns.
 */
#include "scan/line_scanner.h"

#include <gtest/gtest.h>

#include "base/item_reader.h"
#include "support/error_matchers.h"
#include "support/recording_display.h"
#include "support/string_source.h"

namespace mosswick {
namespace {

using testing::RecordingDisplay;
using testing::StringSource;

// Members are built in declaration order, so the scanner must stay last: its constructor is given
// the state, window and display.
struct Scan {
  explicit Scan(Single sysopSpeed = 9600) : scanner(state, window, sysopSpeed, display) {}

  // Hands every item of the bytes to the scanner, as the scan phase does after the first item.
  void items(const std::string& bytes) {
    StringSource source(bytes);
    Text scratch;
    try {
      for (;;) scanner.scanLine(readTextItem(source, scratch));
    } catch (const NumberedError& error) {
      // Running out of input is the normal end; other errors, such as an overflow in the scanner,
      // must still reach the test.
      if (error.code() != kInputPastEndOfFile) throw;
    }
  }

  ScanState state;
  CallerWindow window;
  RecordingDisplay display;
  LineScanner scanner;
};

TEST(LineScanner, TheWorkedExampleCommitsOneVisit) {
  Scan scan;
  scan.items(
      "-----------------------------\r\n"
      "CALLER #   1234\r\n"
      "DEMO USER called at 21:14:07 on 03-15-94 with a modem at  2400\r\n"
      "Download QWKPACK.ZIP\r\n"
      "Download DOOM2FAQ.TXT\r\n"
      "Exec LORD\r\n"
      "off at 21:40:55\r\n");
  ASSERT_EQ(scan.window.count(), 1);
  const CallerRecord& record = scan.window.slot(0);
  EXPECT_EQ(record.callerNumber, 1234);
  EXPECT_EQ(record.userName, "DEMO USER ");
  EXPECT_EQ(record.date, "03-15-94");
  EXPECT_EQ(record.logOnTime, "21:14:07");
  EXPECT_EQ(record.logOffTime, "21:40:55");
  EXPECT_EQ(record.downloads, 2);
  EXPECT_EQ(record.uploads, 0);
  EXPECT_EQ(record.doorRuns, 1);
  EXPECT_EQ(record.speed, 2400);
  EXPECT_EQ(record.noActivity, 0);
  // The commit sets these counts back to zero but leaves the name in place for a visit that has no
  // name line.
  EXPECT_EQ(scan.state.visit.downloads, 0);
  EXPECT_EQ(scan.state.visit.doorRuns, 0);
  EXPECT_EQ(scan.state.visit.userName, "DEMO USER ");
  EXPECT_EQ(scan.display.calls, (std::vector<std::string>{"caller 1234", "date 03-15-94"}));
}

// A name line whose speed field, columns P+47 to P+51, holds the given five characters.
std::string nameLine(const std::string& name, const std::string& speed = " 2400",
                     const std::string& date = "03-15-94") {
  // With "called at" starting at P, the time is at P+10 and the date at P+22. The 17 characters
  // after the date bring the speed to P+47, so rewording them must keep their length.
  return name + "called at 21:14:07 on " + date + " - connected at  " + speed + " bps";
}

struct LineCase {
  const char* name;
  std::string lines;
  Single callerNumber;
  Text userName;
  Single speed;
  Single downloads;
  int commits;
};

// Columns are counted in the trimmed item: " Calle #" has its # in column 8 of the input but
// column 7 of the item, so it is no header. The number comes from seven columns, which turns
// 12345678 into 1234567.
TEST(LineScanner, RecognisesLinesByTheirColumnsAndKeywords) {
  const std::string offAt = "off at 21:40:55\r\n";
  // A name holds at most 17 characters, the space before "called at" included, so 16 letters keep
  // that space and 17 lose it. A speed field without a number gives the sysop speed, 9600 here. An
  // item that matches "Download" or "Exec" first is not read as a name line as well.
  const LineCase cases[] = {
      {"eight hyphens hide off at", "--------off at 21:40:55\r\n", 0, "", 0, 0, 0},
      {"indented hyphens", "   ---------- off at 21:40:55\r\n", 0, "", 0, 0, 0},
      {"seven hyphens are no separator", "-------X off at 21:40:55\r\n", 0, "", 0, 0, 1},
      {"header in column 8", "Caller #   1234\r\n" + offAt, 1234, "", 0, 0, 1},
      {"header in column 7", "Calle #   1234\r\n" + offAt, 0, "", 0, 0, 1},
      {"header in column 9", "Callerx #   1234\r\n" + offAt, 0, "", 0, 0, 1},
      {"indented header", " Calle #   1234\r\n" + offAt, 0, "", 0, 0, 1},
      {"eight digits", "Caller #12345678\r\n" + offAt, 1234567, "", 0, 0, 1},
      {"blank inside the number", "Caller # 12 34 \r\n" + offAt, 1234, "", 0, 0, 1},
      {"header without a number", "Caller #  none\r\n" + offAt, 0, "", 0, 0, 1},
      {"name at column 1", nameLine("") + "\r\n" + offAt, 0, "", 2400, 0, 1},
      {"name of 16", nameLine("ABCDEFGHIJKLMNOP ") + "\r\n" + offAt, 0, "ABCDEFGHIJKLMNOP ", 2400,
       0, 1},
      {"name of 17", nameLine("ABCDEFGHIJKLMNOPQ ") + "\r\n" + offAt, 0, "ABCDEFGHIJKLMNOPQ", 2400,
       0, 1},
      {"name of 20", nameLine("ABCDEFGHIJKLMNOPQRST ") + "\r\n" + offAt, 0, "ABCDEFGHIJKLMNOPQ",
       2400, 0, 1},
      {"comma in the name", nameLine("SMITH, JOHN ") + "\r\n" + offAt, 0, "JOHN ", 2400, 0, 1},
      {"comma before the speed",
       "JOHN called at 21:14:07 on 03-15-94 - connected,at  2400 bps\r\n" + offAt, 0, "JOHN ", 9600,
       0, 1},
      {"keywords in the wrong case", "download X\r\nEXEC Y\r\nOFF AT 21:40:55\r\n", 0, "", 0, 0, 0},
      {"ending keyword inside a name", nameLine("Executor ") + "\r\n" + offAt, 0, "", 0, 0, 1},
      {"download before a name", "Download " + nameLine("JOHN ") + "\r\n" + offAt, 0, "", 0, 1, 1},
      {"short name line", "JOHN called at 21:14:07\r\n" + offAt, 0, "JOHN ", 9600, 0, 1},
      {"speed 14400", nameLine("JOHN ", "14400") + "\r\n" + offAt, 0, "JOHN ", 14400, 0, 1},
      {"speed 300", nameLine("JOHN ", " 300 ") + "\r\n" + offAt, 0, "JOHN ", 300, 0, 1},
      {"speed as a word", nameLine("JOHN ", "Local") + "\r\n" + offAt, 0, "JOHN ", 9600, 0, 1},
      {"type mark without a number as the speed", nameLine("JOHN ", " E5% ") + "\r\n" + offAt, 0,
       "JOHN ", 9600, 0, 1},
      {"type mark without a number as the caller", "Caller #   .%\r\n" + offAt, 0, "", 0, 0, 1},
      {"one item counts once", "Download Upload Exec\r\n" + offAt, 0, "", 0, 1, 1},
      {"line feeds alone", "Download X\nUpload Y\noff at 21:40:55\n", 0, "", 0, 1, 0},
      {"quoted line", "\"Download a,\r\noff at 21:40:55\"\r\n", 0, "", 0, 1, 0},
      {"empty and short items", "\r\n\r\nshort\r\n", 0, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scan scan;
    scan.items(c.lines);
    ASSERT_EQ(scan.window.count(), c.commits);
    // Without a commit there is no record to read, so only the download count of the unfinished
    // visit is compared.
    if (c.commits == 0) {
      EXPECT_EQ(scan.state.visit.downloads, c.downloads);
      continue;
    }
    const CallerRecord& record = scan.window.slot(0);
    EXPECT_EQ(record.callerNumber, c.callerNumber);
    EXPECT_EQ(record.userName, c.userName);
    EXPECT_EQ(record.speed, c.speed);
    EXPECT_EQ(record.downloads, c.downloads);
  }
}

TEST(LineScanner, TheLatestNameLineOfAnItemWins) {
  Scan scan;
  scan.items(nameLine("A ") + " " + nameLine("B ", "14400") + "\r\n");
  // The name for the second "called at" is taken from the start of the item, so it begins "A c"
  // and not "B ".
  EXPECT_EQ(scan.state.visit.userName.view().substr(0, 3), nameLine("A ").substr(0, 3));
  EXPECT_EQ(scan.state.speedHundreds, 144);
}

// The speed is held in hundreds. As a Single, 0.15 is slightly too large, and multiplied by 100 it
// rounds to 15.00000095; 9600 is held as 96 and comes back exact.
TEST(LineScanner, ALocalSpeedOfZeroStoresZeroAndOddSpeedsKeepTheirFraction) {
  for (const auto& [local, stored] :
       {std::pair<Single, Single>{0, 0}, {15, 15.000000953674316f}, {802, 802.00006103515625f}}) {
    Scan scan(local);
    scan.items(nameLine("JOHN ", "Local") + "\r\noff at 21:40:55\r\n");
    EXPECT_EQ(scan.window.slot(0).speed, stored) << local;
  }
}

TEST(LineScanner, VisitsWithoutANameLineOrALogOffLineCarryOver) {
  Scan scan;
  scan.items("Caller #      1\r\n" + nameLine("JOHN ") + "\r\nNo activity\r\noff at 10:00:00\r\n" +
             "Caller #      2\r\nUpload A\r\noff at 11:00:00\r\n" +
             "Caller #      3\r\nDownload B\r\nCaller #      4\r\nDownload C\r\n" +
             nameLine("MARY ", "14400", "03-16-94") + "\r\noff at 12:00:00\r\noff at 12:30:00\r\n");
  ASSERT_EQ(scan.window.count(), 4);
  const CallerWindow& window = scan.window;
  EXPECT_EQ(window.slot(0).noActivity, 1);
  EXPECT_EQ(window.slot(1).callerNumber, 2);
  // The second visit has no name line, so it keeps the name of the first.
  EXPECT_EQ(window.slot(1).userName, "JOHN ");
  EXPECT_EQ(window.slot(1).logOffTime, "11:00:00");
  EXPECT_EQ(window.slot(1).uploads, 1);
  EXPECT_EQ(window.slot(1).noActivity, 0);
  EXPECT_EQ(window.slot(2).callerNumber, 4);
  // Caller 3 never logs off, so its download is added to that of caller 4.
  EXPECT_EQ(window.slot(2).downloads, 2);
  EXPECT_EQ(window.slot(2).userName, "MARY ");
  // A second log-off line commits again, with the same caller and date but with the counts already
  // cleared.
  EXPECT_EQ(window.slot(3).callerNumber, 4);
  EXPECT_EQ(window.slot(3).downloads, 0);
  EXPECT_EQ(window.slot(3).logOffTime, "12:30:00");
  EXPECT_EQ(window.slot(3).date, "03-16-94");
}

// The short name line has no date columns. Its empty date differs from the one before, and the
// full date after it differs again, so three calls are expected.
TEST(LineScanner, AnEmptyDateAfterAFullOneIsShownAsAChange) {
  Scan scan;
  scan.items(nameLine("JOHN ") + "\r\nJOHN called at 21:14:07\r\n" + nameLine("JOHN ") + "\r\n");
  EXPECT_EQ(scan.display.calls,
            (std::vector<std::string>{"date 03-15-94", "date ", "date 03-15-94"}));
}

// "called at " starts at column 32758, which puts the time at 32768, one past the limit; "off at "
// after 32760 characters does the same.
TEST(LineScanner, AFieldPositionPast32767RaisesError6) {
  Scan scan;
  const std::string item = std::string(32757, 'x') + "called at ";
  ASSERT_EQ(item.size(), 32767u);
  EXPECT_RAISES(scan.scanner.scanLine(item), kOverflow);
  // The name is stored before the time's position overflows, so it remains in the visit after the
  // error.
  EXPECT_EQ(scan.state.visit.userName, std::string(17, 'x'));
  const std::string offAt = std::string(32760, 'x') + "off at ";
  EXPECT_RAISES(scan.scanner.scanLine(offAt), kOverflow);
  EXPECT_EQ(scan.window.count(), 0);
  scan.scanner.scanLine(std::string(32700, 'x') + "off at 21:40:55");
  EXPECT_EQ(scan.window.count(), 1);
}

// Columns missing from a short item shorten the text: 50 characters leave two for the field, and
// five leave none.
TEST(StartInfo, TakesColumns49To56OfTheFirstItem) {
  RecordingDisplay display;
  startInfo(std::string(48, ' ') + "03-14-94 23:59:58", display);
  startInfo(std::string(50, 'x'), display);
  startInfo("short", display);
  EXPECT_EQ(display.calls, (std::vector<std::string>{"start 03-14-94", "start xx", "start "}));
}

}  // namespace
}  // namespace mosswick
