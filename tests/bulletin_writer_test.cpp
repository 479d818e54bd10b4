/*
 * Checks the bytes of both bulletin styles, from whole files down to single cells. The helpers
 * build caller windows, the test class writes them through a channel table onto a disk held in
 * memory, and the result is compared with golden files or with lines put together in the test. The
 * plain and colour forms are also held to each other: the colour file without its colour sequences
 * must equal the plain one. The last test calls the cell functions directly, with no disk or
 * window.
 */
#include "bulletin/bulletin_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "base/text.h"
#include "bulletin/bulletin_cells.h"
#include "support/crlf.h"
#include "support/files.h"
#include "support/memory_file_system.h"

namespace mosswick {
namespace {

using testing::MemoryFileSystem;

std::string fixture(const std::string& name) {
  return testing::readFile(std::filesystem::path(MOSSWICK_FIXTURES) / name);
}

// Speed is the last parameter but stands before the counts in the record. The log-off time is
// fixed at 00:00:00, so windows built from these records don't vary it.
CallerRecord record(Single number, const char* name, const char* date, const char* on,
                    Single downloads, Single uploads, Single doors, Single noActivity,
                    Single speed) {
  return {number, name, date, on, "00:00:00", speed, downloads, uploads, doors, noActivity};
}

CallerWindow placeholderWindow() {
  CallerWindow window;
  fillPlaceholders(window);
  return window;
}

// Takes a new newest slot for each record in turn, so the list runs from the oldest visit to the
// latest.
CallerWindow windowOf(std::initializer_list<CallerRecord> records) {
  CallerWindow window;
  for (const CallerRecord& r : records) window.newestSlot() = r;
  return window;
}

// Fills three slots with visits and leaves the others to fillPlaceholders, so that real and
// placeholder rows meet in one bulletin.
CallerWindow threeVisits() {
  CallerWindow window =
      windowOf({record(1201, "ALICE MORROW ", "03-14-94", "08:05:41", 1, 0, 0, 0, 2400),
                record(1202, "SYSOP ", "03-14-94", "08:39:15", 0, 1, 2, 0, 9600),
                record(1203, "BOB KETTLE ", "03-15-94", "09:12:00", 0, 0, 0, 1, 14400)});
  fillPlaceholders(window);
  return window;
}

// Fills all ten slots with edge cases: caller numbers of six and seven digits, counts on both
// sides of 100, speeds from 0 to 115200 and two that aren't whole, empty date and log-on texts,
// and control bytes in a name and a date. The date is split after \x07 because a hex escape takes
// every hex digit that follows it, and would swallow the 16.
CallerWindow tenVisits() {
  return windowOf({
      record(1234567, "SEVENTEEN CHARS X", "03-15-94", "21:14:07", 9, 10, 99, 0, 2400),
      record(1234568, "DEMO USER ", "03-15-94", "21:40:00", 100, 105, 0, 1, 0),
      record(1, "A ", "03-15-94", "22:00:00", 0, 0, 0, 0, 14400),
      record(999999, "LOCAL HERO ", "03-15-94", "22:10:00", 0, 0, 1, 0, 115200),
      record(1000000, "ODD SPEED ", "03-16-94", "00:01:02", 2, 3, 4, 0, 802.00006103515625f),
      record(42, "No Record", "03-16-94", "01:00:00", 0, 0, 0, 1, 300),
      record(43, "TWENTY CHARACTERS", "03-16-94", "02:00:00", 1, 1, 1, 0, 28800),
      record(44, "X", "", "", 0, 0, 0, 0, 1200),
      record(45, "ESC\x1b[2J",
             "03\x07"
             "16-94",
             "03:00:00", 0, 0, 0, 0, 9600),
      record(46, "LAST ", "03-16-94", "04:00:00", 0, 0, 0, 0, 15.000000953674316f),
  });
}

class BulletinWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.addDirectory("C:\\SF\\DISPLAY");
    config.bbsName = "Quillfen 808";
    config.displayDirectory = "C:\\SF\\DISPLAY";
    config.plainBulletinName = "BULLET1.BBS";
    config.colourBulletinName = "BULLET1.CLR";
  }

  // Gives back the bytes of the file for that style. The paths repeat the directory and names set
  // in SetUp, so a test that changes those has to read the disk itself. An absent file gives a
  // text that matches no bulletin, which makes the comparison fail instead of the access.
  std::string write(BulletinStyle style, const CallerWindow& window) {
    writeBulletin(style, window, config, channels);
    return disk
        .file(style == BulletinStyle::kPlain ? "C:\\SF\\DISPLAY\\BULLET1.BBS"
                                             : "C:\\SF\\DISPLAY\\BULLET1.CLR")
        .value_or("<missing>");
  }

  // Must stay declared before channels, which is built from it: members are initialised in the
  // order of their declaration.
  MemoryFileSystem disk;
  ChannelTable channels{disk};
  BulletinConfig config;
};

TEST_F(BulletinWriterTest, MatchesTheGoldenFilesWhole) {
  const std::pair<const char*, CallerWindow> windows[] = {
      {"placeholders", placeholderWindow()},
      {"three_visits", threeVisits()},
      {"ten_visits", tenVisits()},
  };
  for (const auto& [name, window] : windows) {
    EXPECT_EQ(write(BulletinStyle::kPlain, window), fixture(std::string(name) + ".BBS")) << name;
    EXPECT_EQ(write(BulletinStyle::kColour, window), fixture(std::string(name) + ".CLR")) << name;
  }
}

TEST_F(BulletinWriterTest, ColourLinesHaveTheirByteCountsAndStripToThePlainFile) {
  const std::string colour = write(BulletinStyle::kColour, placeholderWindow());
  const std::vector<std::string> lines = testing::crlfLines(colour);
  ASSERT_EQ(lines.size(), 22u);
  // Sizes in bytes, colour sequences included, which is why lines of equal width on the screen
  // differ here.
  const size_t expected[] = {13,  78,  78,  76,  76, 120, 112, 112, 112, 112, 112,
                             112, 110, 108, 108, 76, 112, 76,  100, 78,  78,  5};
  // The message counts lines from 1, as an editor does.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), expected[i]) << i + 1;
  for (const auto& window : {placeholderWindow(), tenVisits()}) {
    // Strips only sequences that end in m. Any other escape sequence stays in the text and has to
    // match the plain file.
    const std::string stripped = std::regex_replace(write(BulletinStyle::kColour, window),
                                                    std::regex("\x1b\\[[0-9;]*m"), "");
    EXPECT_EQ(stripped, write(BulletinStyle::kPlain, window));
  }
}

TEST_F(BulletinWriterTest, TheFooterCentresTheCaptionAndTheBoardName) {
  struct Case {
    size_t nameLength;
    size_t left;
    size_t right;
    size_t lineLength;
  };
  for (const Case& c : {Case{0, 28, 28, 76}, Case{12, 22, 22, 76}, Case{13, 21, 22, 76},
                        Case{56, 0, 0, 76}, Case{57, 0, 0, 77}}) {
    config.bbsName = std::string(c.nameLength, 'B');
    // Index 16 is the seventeenth line of the bulletin, the one that holds the caption.
    const std::string caption =
        testing::crlfLines(write(BulletinStyle::kPlain, placeholderWindow()))[16];
    const std::string expected = "  \xB3" + std::string(c.left, ' ') + "Latest Callers  " +
                                 config.bbsName + std::string(c.right, ' ') + "\xB3";
    EXPECT_EQ(caption, expected) << c.nameLength;
    EXPECT_EQ(caption.size(), c.lineLength) << c.nameLength;
  }
}

TEST_F(BulletinWriterTest, EqualFileNamesLeaveTheColourBulletin) {
  config.colourBulletinName = "BULLET1.BBS";
  // The order matters: both calls write to the same path, so the file keeps what the second one
  // wrote.
  writeBulletin(BulletinStyle::kPlain, placeholderWindow(), config, channels);
  writeBulletin(BulletinStyle::kColour, placeholderWindow(), config, channels);
  EXPECT_EQ(disk.file("C:\\SF\\DISPLAY\\BULLET1.BBS"), fixture("placeholders.CLR"));
}

TEST(BulletinCells, FormatNumbersNamesAndLoggedTexts) {
  EXPECT_EQ(callerNumberCell(0), "000000");
  EXPECT_EQ(callerNumberCell(1234), "001234");
  EXPECT_EQ(callerNumberCell(999999), "999999");
  // Six digits are a minimum width, not a limit: a seventh digit widens the cell.
  EXPECT_EQ(callerNumberCell(1000000), "1000000");
  EXPECT_EQ(nameCell("No Record"), "No Record" + std::string(10, ' '));
  EXPECT_EQ(nameCell(std::string(20, 'N')), std::string(20, 'N') + "  ");
  // Only the last two digits are kept, so 100 shows as 00 and 123 as 23.
  const std::pair<Single, const char*> counts[] = {{9, "09"},   {10, "10"},  {99, "99"},
                                                   {100, "00"}, {105, "05"}, {123, "23"}};
  for (const auto& [count, cell] : counts) EXPECT_EQ(countCell(count), cell) << count;
  // Up to five digits are set right in seven columns with three spaces after them, ten in all. A
  // speed of six digits gives an empty cell.
  EXPECT_EQ(speedCell(0), "      0   ");
  EXPECT_EQ(speedCell(2400), "   2400   ");
  EXPECT_EQ(speedCell(14400), "  14400   ");
  EXPECT_EQ(speedCell(100000), "");
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  // Byte 0x7F is masked like those below 32, while 0xFE stays.
  EXPECT_EQ(maskControlBytes(std::string("a\0b\x1b\x7f\xFE", 6)), "a?b??\xFE");
}

}  // namespace
}  // namespace mosswick
