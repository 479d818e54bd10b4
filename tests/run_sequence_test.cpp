#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/channel_table.h"
#include "base/error.h"
#include "support/config_files.h"
#include "support/crlf.h"
#include "support/files.h"
#include "support/fixed_clock.h"
#include "support/log_builder.h"
#include "support/memory_file_system.h"

namespace mosswick {
namespace {

using testing::FixedClock;
using testing::LogBuilder;
using testing::MemoryFileSystem;

using testing::kBackup;
using testing::kColour;
using testing::kConfig;
using testing::kLog;
using testing::kPlain;

using testing::crlf;
using testing::crlfLines;
using testing::valuesFile;

// The bytes of a newly created configuration. They differ from what valuesFile gives, so finding
// them on the disk after a run shows that the rewrite at the end was not reached.
const std::string kDefaultsFile = testing::defaultsFile();

// Holds the disk, the clock and the collected texts of one test. GoogleTest builds a new fixture
// for each test, so nothing passes from one test to another; loops within a test must reset what
// they need themselves.
class RunSequenceTest : public ::testing::Test {
 protected:
  // Tests that replace the disk with an empty one call this again, because a run ends with "Path
  // not found" when the work or the display directory is missing. Tests of those failures leave
  // the call out.
  void SetUp() override {
    disk.addDirectory("C:\\SF\\WORK");
    disk.addDirectory("C:\\SF\\DISPLAY");
  }

  // Returns the status of runProgram, 0 or the number of the error that ended the run. Both texts
  // are emptied first, so they hold the latest run's alone and a test can chain runs and check
  // each by itself.
  int run(ScanRoad road = ScanRoad::kQuick) {
    output.clear();
    notices.clear();
    Platform platform{disk, clock, [this](std::string_view bytes) { output += bytes; }};
    // Notices are collected apart from the screen output, so a test can expect an untouched screen
    // from a run that still tells the sysop something.
    platform.writeNotice = [this](std::string_view line) { notices += line; };
    return runProgram(platform, road);
  }

  // The user-name cells of the plain bulletin's ten rows.
  std::vector<std::string> rowNames() {
    std::vector<std::string> names;
    const std::vector<std::string> lines = testing::crlfLines(disk.file(kPlain).value_or(""));
    // Five lines stand above the rows, so the first row is lines[5] and the second lines[6]; other
    // tests index the bulletin by the same count.
    constexpr size_t kFirstRow = 5;
    // The second bound keeps a missing or short bulletin from being read past its end: the list
    // comes out shorter and the comparison with ten names fails.
    for (size_t row = kFirstRow; row < kFirstRow + 10 && row < lines.size(); ++row) {
      // The cell is 17 characters from column 15, padded with blanks, so ALICE comes back with 12
      // blanks after it and expected names must be padded too. A line too short for the cell is
      // returned whole, which shows it in the failure message.
      names.push_back(lines[row].size() > 33 ? lines[row].substr(15, 17) : lines[row]);
    }
    return names;
  }

  // Keeps its files, capacity and armed faults until a test assigns a new one, so a loop over
  // cases has to set again each file that the run before may have changed.
  MemoryFileSystem disk;
  FixedClock clock;
  std::string output;
  std::string notices;
};

// A configuration before a run and what should be on the disk after it. An empty backup stands for
// no backup file as well as for an empty one, and plainPath shows which values the run took as the
// display directory and the bulletin's name.
struct ConfigCase {
  const char* name;
  std::string file;
  std::string left;
  std::string backup;
  std::string plainPath = kPlain;
  // Whether the board's log holds callers 1220 to 1235.
  bool withLog = false;
};

TEST_F(RunSequenceTest, ReadsCreatesAndRewritesTheConfiguration) {
  const std::string defaultsAfter = valuesFile(" 1 ");
  const ConfigCase cases[] = {
      {"empty", "", defaultsAfter, ""},
      {"three lines", crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"}), defaultsAfter,
       crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"})},
      {"defaults with legend", kDefaultsFile, defaultsAfter, ""},
      {"blanks around values",
       crlf({"  My Board  ", "\tC:\\SF\\WORK ", " C:\\SF\\DISPLAY", "  2400  ", " A.BBS ",
             "B.CLR   ", "  0 "}),
       crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 2400 ", "A.BBS", "B.CLR", " 1 "}), "",
       "C:\\SF\\DISPLAY\\A.BBS"},
      {"comma in a value",
       crlf({"Quillfen, 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       crlf({"Quillfen", "808", "C:\\SF\\WORK", " 0 ", "9600", "BULLET1.BBS", " 1 "}),
       crlf({"Quillfen, 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       "C:\\SF\\WORK\\9600"},
      {"quoted comma",
       crlf({"\"Quillfen, 808\"", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       crlf({"\"Quillfen, 808\"", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 9600 ", "BULLET1.BBS",
             "BULLET1.CLR", " 1 "}),
       ""},
      {"word after a number",
       crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600 baud", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 9600 ", "baud", "BULLET1.BBS",
             " 1 "}),
       crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600 baud", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       "C:\\SF\\DISPLAY\\baud"},
      {"number beyond single",
       crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "1E39", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       defaultsAfter,
       crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "1E39", "BULLET1.BBS",
             "BULLET1.CLR", "0"})},
      {"type mark without a number as the speed",
       crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "D%", "BULLET1.BBS", "BULLET1.CLR",
             "0"}),
       crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 0 ", "BULLET1.BBS", "BULLET1.CLR",
             " 1 "}),
       ""},
      {"line feeds alone", "Quillfen 808\nC:\\SF\\WORK\nC:\\SF\\DISPLAY\n9600\nA\nB\n0\n",
       defaultsAfter, "Quillfen 808\nC:\\SF\\WORK\nC:\\SF\\DISPLAY\n9600\nA\nB\n0\n"},
      {"work directory with a backslash",
       crlf({"Quillfen 808", "C:\\SF\\WORK\\", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       crlf({"Quillfen 808", "C:\\SF\\WORK\\", "C:\\SF\\DISPLAY", " 9600 ", "BULLET1.BBS",
             "BULLET1.CLR", " 1236 "}),
       "", kPlain, true},
      {"resume number 0", valuesFile("0"), valuesFile(" 1236 "), "", kPlain, true},
      {"resume number 1235", valuesFile("1235"), valuesFile(" 1236 "), "", kPlain, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    disk = MemoryFileSystem();
    SetUp();
    disk.setFile(kConfig, c.file);
    if (c.withLog) {
      LogBuilder log;
      log.opening();
      for (long n = 1220; n <= 1235; ++n) log.visit(n, "CALLER " + std::to_string(n));
      disk.setFile(kLog, log.bytes());
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(disk.file(kConfig), c.left);
    EXPECT_EQ(disk.file(kBackup).value_or(""), c.backup);
    EXPECT_TRUE(disk.file(c.plainPath).has_value());
  }
}

// A value that only quotes hold (a comma, a line break, blanks at either end) is written back in
// its quotes, so every later run reads the same settings and writes the bulletins where they
// were: without them a comma would split it and move the rest down.
TEST_F(RunSequenceTest, AQuotedValueReadsBackTheSameAfterEveryRewrite) {
  const struct {
    const char* name;
    std::string settings;
    std::string shown;
    std::string colourPath;
  } cases[] = {
      {"a comma",
       crlf({"\"Quillfen, 808\"", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 9600 ", "BULLET1.BBS",
             "BULLET1.CLR", " 13 "}),
       "Quillfen, 808", kColour},
      {"a line break and blanks at both ends",
       crlf({"\"Line1\r\nLine2\"", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 9600 ", "BULLET1.BBS",
             "\"  PADDED.CLR \"", " 13 "}),
       "Line1", "C:\\SF\\DISPLAY\\  PADDED.CLR "},
  };
  LogBuilder log;
  log.opening();
  for (long n = 1; n <= 12; ++n) log.visit(n, "CALLER " + std::to_string(n));
  for (const auto& c : cases) {
    disk.setFile(kConfig, c.settings);
    disk.setFile(kLog, log.bytes());
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(::testing::Message() << c.name << ", run " << run);
      EXPECT_EQ(this->run(), 0);
      EXPECT_EQ(disk.file(kConfig), c.settings);
      EXPECT_NE(disk.file(kPlain).value_or("").find(c.shown), std::string::npos);
      EXPECT_TRUE(disk.file(c.colourPath).has_value());
    }
  }
}

// Settings the sysop saves while a run goes on are the sysop's: the run does not write over
// them with the settings it read before, and says so.
TEST_F(RunSequenceTest, SettingsSavedWhileTheRunGoesOnAreNotWrittenOver) {
  LogBuilder log;
  log.opening();
  // Enough visits for the log to go on well past the second block, where the configuration is
  // replaced.
  for (long n = 1; n <= 3000; ++n) log.visit(n, "CALLER " + std::to_string(n));
  disk.setFile(kLog, log.bytes());
  disk.setFile(kConfig, valuesFile("0"));
  const std::string edited = crlf({"My New Name", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400",
                                   "BULLET1.BBS", "BULLET1.CLR", "0"});
  // The change strikes in the middle of the scan: after the run has read its settings and before
  // it would write them back.
  disk.replaceAfterReading(kLog, 2 * ChannelTable::kInputBlockSize, kConfig, edited);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(disk.file(kConfig), edited);
  EXPECT_EQ(notices,
            "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG changed while the run went on; it was left as "
            "it is, without the new resume number\n");
  // The scan still goes to the log's end and the bulletins are written; the rewrite of the
  // configuration is the one step left out.
  EXPECT_EQ(rowNames().back(), "CALLER 3000      ");
}

// A save of the sysop's at every step where the run replaces the settings, by a rename (a new
// file) or in place (the same file, new bytes, as a DOS editor saves): just before the rewrite
// puts its file in place, and just before the defaults take the place of settings that could
// not be taken (also of a file read empty while the save was under way). The save stays as it
// is, or is read and kept by the run; no backup takes it, and a line says what happened.
TEST_F(RunSequenceTest, ASaveOfTheSysopsAtEveryStepIsKept) {
  const std::string saved = crlf({"My New Name", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400",
                                  "BULLET1.BBS", "BULLET1.CLR", "0"});
  const struct {
    const char* name;
    std::string settings;
    bool inPlace;
    std::string notice;
    std::string left;
  } cases[] = {
      {"renamed over the settings before the rewrite", valuesFile("0"), false,
       "changed while the run went on", saved},
      {"saved in place before the rewrite", valuesFile("0"), true, "changed while the run went on",
       saved},
      {"renamed over an empty file before the defaults", "", false,
       "was saved while the run made the default settings in its place",
       crlf({"My New Name", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 2400 ", "BULLET1.BBS",
             "BULLET1.CLR", " 1 "})},
      {"saved in place into a file read empty, before the defaults", "", true,
       "was saved while the run made the default settings in its place",
       crlf({"My New Name", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 2400 ", "BULLET1.BBS",
             "BULLET1.CLR", " 1 "})},
      {"renamed over settings of three values before the defaults",
       crlf({"Old", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"}), false,
       "was saved while the run made the default settings in its place",
       crlf({"My New Name", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 2400 ", "BULLET1.BBS",
             "BULLET1.CLR", " 1 "})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    disk = MemoryFileSystem();
    SetUp();
    disk.setFile(kConfig, c.settings);
    disk.beforeNextCommit(kConfig, [&] {
      if (c.inPlace) {
        disk.saveInPlace(kConfig, saved);
      } else {
        disk.setFile(kConfig, saved);
      }
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(disk.file(kConfig), c.left);
    EXPECT_NE(disk.file(kBackup).value_or(""), saved);
    EXPECT_NE(notices.find(c.notice), std::string::npos) << notices;
  }
}

// Settings saved in place while the run reads them are read again as they are then: the run
// takes the sysop's new settings whole, never a mixture of the two files.
TEST_F(RunSequenceTest, SettingsSavedWhileTheyAreReadAreReadAgainWhole) {
  const std::string saved =
      crlf({"My New Name", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400", "NEW.BBS", "NEW.CLR", "0"});
  disk.setFile(kConfig, valuesFile("0"));
  disk.rewriteAfterReading(kConfig, 20, saved);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(disk.file("C:\\SF\\DISPLAY\\NEW.BBS").has_value());
  EXPECT_FALSE(disk.file(kPlain).has_value());
  EXPECT_EQ(disk.file(kConfig), crlf({"My New Name", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", " 2400 ",
                                      "NEW.BBS", "NEW.CLR", " 1 "}));
}

// Settings hold nothing worth keeping only when every byte is a blank, a line end, a NUL, an
// end-of-file mark, a form feed, a vertical tab or a byte order mark; any other byte anywhere,
// behind an end-of-file mark or far behind blanks, makes the file the backup of the defaults.
TEST_F(RunSequenceTest, ASettingsFileWithAnyOtherByteAnywhereIsKeptAsTheBackup) {
  const std::string settings = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"});
  const struct {
    const char* name;
    std::string file;
    bool kept;
  } cases[] = {
      {"an end-of-file mark before the settings", "\x1A" + settings, true},
      {"70 KiB of blank lines before them", std::string(35 * 1024, ' ') + "\r\n" + settings, true},
      {"blanks, line ends, NULs, marks, tabs and a byte order mark",
       std::string("\xEF\xBB\xBF \t\r\n\0\x1A\f\v", 11), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    disk = MemoryFileSystem();
    SetUp();
    disk.setFile(kBackup, "older backup");
    disk.setFile(kConfig, c.file);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(disk.file(kBackup), c.kept ? c.file : "older backup");
    EXPECT_EQ(disk.file(kConfig), valuesFile(" 1 "));
  }
}

// A comma in a value line ends the value there, as the host reads it, and moves every later
// value down a line: the run says which line and what it read, and the rewrite keeps the
// sysop's file as the backup before it writes the values read.
TEST_F(RunSequenceTest, AValueLineWithTwoValuesIsSaidAndTheSysopsFileKept) {
  const struct {
    const char* name;
    std::string file;
    std::string notice;
  } cases[] = {
      {"a speed of 9,600",
       crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9,600", "BULLET1.BBS", "BULLET1.CLR",
             "0"}),
       "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG: line 4 `9,600` was read as 9 and, for the plain "
       "bulletin's name, `600`; every later value moved down a line, and the rewrite keeps the "
       "file as it was as C:\\SF\\WORK\\MOSSWICK.BAK; put a value that holds a comma in double "
       "quotes, and a number alone on its line\n"},
      {"a board name with a comma",
       crlf({"Joe's BBS, Iowa", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
             "BULLET1.CLR", "0"}),
       "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG: line 1 `Joe's BBS, Iowa` was read as `Joe's BBS` "
       "and, for the work directory, `Iowa`; every later value moved down a line, and the "
       "rewrite keeps the file as it was as C:\\SF\\WORK\\MOSSWICK.BAK; put a value that holds a "
       "comma in double quotes, and a number alone on its line\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    disk = MemoryFileSystem();
    SetUp();
    disk.addDirectory("C:\\IOWA");
    disk.setFile(kConfig, c.file);
    run();
    EXPECT_NE(notices.find(c.notice), std::string::npos) << notices;
    EXPECT_EQ(disk.file(kBackup), c.file);
  }
  // Other ways a line holds two values, and a last line that holds more than its value: each is
  // said, and the sysop's file kept.
  const std::string rest =
      crlf({"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS", "BULLET1.CLR", "0"});
  for (const std::string& file :
       {"a\rb\r\n" + rest, "\"x\"y\r\n" + rest, "\"Joe's\" BBS\r\n" + rest, "\"a\"\"b\"\r\n" + rest,
        crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS", "BULLET1.CLR",
              "1230,1240"})}) {
    SCOPED_TRACE(file);
    disk = MemoryFileSystem();
    SetUp();
    disk.setFile(kConfig, file);
    run();
    EXPECT_NE(notices.find("; put a value that holds a comma in double quotes"), std::string::npos)
        << notices;
    EXPECT_EQ(disk.file(kBackup), file);
  }
}

// A run that ends in an error after the defaults replaced the sysop's settings says so in its
// last line, and where the sysop's file went: not that everything was left as it was.
TEST_F(RunSequenceTest, ARunThatEndsAfterTheDefaultsReplacedTheSettingsSaysSo) {
  LogBuilder log;
  log.opening();
  for (long n = 1; n <= 3000; ++n) log.visit(n, "CALLER " + std::to_string(n));
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"});
  disk.setFile(kConfig, mine);
  disk.setFile(kLog, log.bytes());
  for (int rewrite = 1; rewrite <= 3; ++rewrite) {
    LogBuilder again;
    again.opening().visit(1, "REWRITE " + std::to_string(rewrite));
    disk.rewriteAfterReading(kLog, rewrite == 1 ? 2 * ChannelTable::kInputBlockSize : 10,
                             again.bytes());
  }
  EXPECT_EQ(run(), kPermissionDenied);
  EXPECT_EQ(disk.file(kBackup), mine);
  const std::string last = notices.substr(notices.rfind("mosswick: "));
  EXPECT_NE(last.find("before that, the default settings replaced C:\\SF\\WORK\\MOSSWICK.CFG, "
                      "and the old file is C:\\SF\\WORK\\MOSSWICK.BAK"),
            std::string::npos)
      << last;
  EXPECT_EQ(last.find("settings were left"), std::string::npos) << last;
}

// A log rewritten in place with the same start and at least as long, landing anywhere in the
// reading: the bulletins are those of the log as it is now, never a mixture of the two.
TEST_F(RunSequenceTest, ALogRewrittenWithTheSameStartIsNeverReadAsAMixture) {
  const auto logOf = [](long visits, long renamedFrom) {
    LogBuilder log;
    log.opening();
    for (long n = 1; n <= visits; ++n) {
      log.visit(n, (n < renamedFrom ? "CALLER " : "OTHER ") + std::to_string(n));
    }
    return log.bytes();
  };
  const std::string before = logOf(3000, 3001);
  const std::string after = logOf(3005, 100);
  disk.setFile(kConfig, valuesFile("0"));
  disk.setFile(kLog, after);
  ASSERT_EQ(run(), 0);
  const std::vector<std::string> expected = rowNames();
  for (const size_t at : {size_t{1000}, ChannelTable::kInputBlockSize,
                          3 * ChannelTable::kInputBlockSize, before.size() - 100}) {
    SCOPED_TRACE(at);
    disk.setFile(kConfig, valuesFile("0"));
    disk.setFile(kLog, before);
    disk.rewriteAfterReading(kLog, at, after);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rowNames(), expected);
  }
}

// A speed or resume number that holds text beyond a number reads as far as it is one, as the
// host reads it, and a line tells the sysop what it read; the forms of a number say nothing.
TEST_F(RunSequenceTest, ANumberValueThatHoldsOtherTextIsNoticed) {
  // The first case has the letter O twice in its speed, so the number ends after 96. "fast" has no
  // digits at the start and reads as 0. An exponent, a type mark, a sign, the &H and &O forms and
  // an empty value are all taken without a notice.
  const struct {
    const char* speed;
    const char* resume;
    std::string notices;
  } cases[] = {
      {"96OO", "fast",
       "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG: value 4, the sysop's speed, reads \"96OO\" as 96\n"
       "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG: value 7, the resume number, reads \"fast\" as 0\n"},
      {"9600", "0", ""},
      {"9.6E3", "&H10", ""},
      {"2400!", "&O17", ""},
      {"-2400", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    disk.setFile(kConfig, crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", c.speed,
                                "BULLET1.BBS", "BULLET1.CLR", c.resume}));
    disk.setFile(kLog, "");
    EXPECT_EQ(run(), 0);
    const std::string log = "mosswick: C:\\SF\\WORK\\CALLERS.LOG: not found";
    // Keeps what comes before a report of a missing log. If there is none, find gives npos and
    // substr keeps the whole text.
    const std::string lines = notices.substr(0, notices.find(log));
    EXPECT_EQ(lines, c.notices);
  }
}

TEST_F(RunSequenceTest, AMissingConfigurationIsCreatedWithoutABackup) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(disk.file(kConfig), valuesFile(" 1 "));
  // Asks for the file itself, because an empty backup would be wrong here too.
  EXPECT_FALSE(disk.file(kBackup).has_value());
  EXPECT_EQ(rowNames(), std::vector<std::string>(10, "No Record        "));
}

TEST_F(RunSequenceTest, AFailedCreationEndsWithTheFatalReport) {
  // The new disk has no directories, so the configuration can be neither read nor created.
  disk = MemoryFileSystem();
  EXPECT_EQ(run(), kPathNotFound);
  // The 17 characters are the line end and "Path not found " with its blank; the rest of the
  // report is left unchecked.
  EXPECT_EQ(output.substr(0, 17), "\r\nPath not found ");
  EXPECT_FALSE(disk.file(kConfig).has_value());
}

TEST_F(RunSequenceTest, AMissingDisplayDirectoryEndsAtThePlainPassAndKeepsTheDefaults) {
  // With the work directory alone, the configuration can be created, and the run first fails when
  // it opens the plain bulletin. The rewrite comes later, so the file keeps its defaults as
  // created.
  disk = MemoryFileSystem();
  disk.addDirectory("C:\\SF\\WORK");
  EXPECT_EQ(run(), kPathNotFound);
  EXPECT_NE(output.find("Path not found in line No line number in module MOSSWICK at address "),
            std::string::npos);
  EXPECT_EQ(disk.file(kConfig), kDefaultsFile);
}

TEST_F(RunSequenceTest, ADiskThatFillsUpKeepsTheEarlierFilesWhole) {
  LogBuilder log;
  log.opening().visit(1, "ALICE");
  disk.setFile(kLog, log.bytes());
  disk.setFile(kConfig, valuesFile("0"));
  // An assertion that stops the test, because the bulletins read next must exist: plainBefore is
  // dereferenced below.
  ASSERT_EQ(run(), 0);
  const auto plainBefore = disk.file(kPlain);
  const auto colourBefore = disk.file(kColour);
  log.visit(2, "BOB");
  // The longer log has to be on the disk before the capacity is worked out, so that it is counted
  // in the used bytes.
  disk.setFile(kLog, log.bytes());
  // Room for the plain bulletin, which keeps its size, and not for the larger colour one.
  disk.setCapacity(disk.used() + plainBefore->size() + 100);
  EXPECT_EQ(run(), kDiskFull);
  EXPECT_NE(output.find("\r\nDisk full in line"), std::string::npos);
  EXPECT_EQ(disk.file(kColour), colourBefore);
  // The first run wrote 2 after caller 1. Had the second run got as far as the rewrite, the number
  // would be 3.
  EXPECT_EQ(disk.file(kConfig), valuesFile(" 2 "));
  EXPECT_NE(disk.file(kPlain), plainBefore);
}

TEST_F(RunSequenceTest, ADiskThatFillsUpDuringTheRewriteKeepsTheOldConfiguration) {
  disk.setFile(kConfig, valuesFile("0"));
  // Room for both bulletins of placeholders and a part of the configuration.
  const size_t bulletins = testing::readFile(MOSSWICK_FIXTURES "/placeholders.BBS").size() +
                           testing::readFile(MOSSWICK_FIXTURES "/placeholders.CLR").size();
  // Twenty bytes are less than the configuration needs, so the disk fills after its writing has
  // begun. The sizes come from the placeholder fixtures because a run without a log writes those
  // bulletins.
  disk.setCapacity(disk.used() + bulletins + 20);
  EXPECT_EQ(run(), kDiskFull);
  EXPECT_EQ(disk.file(kConfig), valuesFile("0"));
  EXPECT_TRUE(disk.file(kColour).has_value());
  EXPECT_EQ(disk.openOutputs(), 0);
}

TEST_F(RunSequenceTest, TheUnfinishedFileIsDroppedBeforeTheReportIsWritten) {
  disk.setFile(kConfig, valuesFile("0"));
  disk.setCapacity(disk.used() + 1000);
  // Starts at a value that no count can have, so the test also fails if no report is written at
  // all.
  int openWhenReported = -1;
  // Builds its own platform instead of calling run(), because the count of open outputs has to be
  // taken at the moment the report is written, not after the run.
  Platform platform{disk, clock, [&](std::string_view) { openWhenReported = disk.openOutputs(); }};
  EXPECT_EQ(runProgram(platform), kDiskFull);
  EXPECT_EQ(openWhenReported, 0);
}

TEST_F(RunSequenceTest, AJoinOfTextsPastTheTextLimitEndsThePlainPassWithError5) {
  struct Case {
    const char* name;
    std::string boardName;
    std::string displayDirectory;
    int status;
  };
  // The caption has 16 bytes, so a name of 32751 makes a footer of exactly 32767, which passes,
  // and one byte more fails. The long path is 13 + 32750 = 32763 bytes, within the limit by
  // itself, and passes it when the file name is joined on.
  const std::string caption = "Latest Callers  ";
  const Case cases[] = {
      {"footer of 32767 bytes", std::string(kMaxTextLength - caption.size(), 'B'),
       "C:\\SF\\DISPLAY", 0},
      {"footer of 32768 bytes", std::string(kMaxTextLength - caption.size() + 1, 'B'),
       "C:\\SF\\DISPLAY", kIllegalFunctionCall},
      {"board name of 32767 bytes", std::string(kMaxTextLength, 'B'), "C:\\SF\\DISPLAY",
       kIllegalFunctionCall},
      {"path past 32767 bytes", "My Board", "C:\\SF\\DISPLAY" + std::string(32750, '\\'),
       kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disk = MemoryFileSystem();
    SetUp();
    const std::string config = crlf({c.boardName, "C:\\SF\\WORK", c.displayDirectory, "9600",
                                     "BULLET1.BBS", "BULLET1.CLR", "0"});
    disk.setFile(kConfig, config);
    // Old bulletins are put there so that a failed run can be seen to leave them alone.
    disk.setFile(kPlain, "old plain\r\n");
    disk.setFile(kColour, "old colour\r\n");
    const int status = run();
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(crlfLines(*disk.file(kPlain)).size(), 22u);
      continue;
    }
    EXPECT_EQ(output,
              "\r\nIllegal function call in line No line number in module MOSSWICK at "
              "address 0005:0101\r\n");
    EXPECT_EQ(disk.file(kPlain), "old plain\r\n");
    EXPECT_EQ(disk.file(kColour), "old colour\r\n");
    EXPECT_EQ(disk.file(kConfig), config);
    EXPECT_EQ(disk.openOutputs(), 0);
  }
}

TEST_F(RunSequenceTest, AnOverflowingSpeedEndsTheScanWithTheWindowAsItWas) {
  LogBuilder log;
  // The middle visit has an empty speed, and the scan ends at it: ALICE, taken before, stays in
  // the window, and BOB appears nowhere. The run itself still ends with status 0.
  log.opening().visit(1, "ALICE").visit(2, "BOB", "03-15-94", "").visit(3, "CAROL");
  disk.setFile(kLog, log.bytes());
  disk.setFile(kConfig, crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "3.4028235E38",
                              "BULLET1.BBS", "BULLET1.CLR", "0"}));
  EXPECT_EQ(run(), 0);
  const std::vector<std::string> names = rowNames();
  EXPECT_EQ(names[0], "ALICE            ");
  EXPECT_EQ(names[1], "No Record        ");
  const std::string plain = *disk.file(kPlain);
  EXPECT_EQ(plain.find("BOB"), std::string::npos);
  EXPECT_EQ(crlfLines(plain)[6].substr(0, 12), "  \xB3   000000");
}

// A run from cron tells on standard error why its bulletins show no visits, or why it read the
// log twice; a run that reads its log as asked says nothing.
TEST_F(RunSequenceTest, ALogThatCannotBeReadOrASkipThatMissesIsNoticed) {
  const std::string log = "C:\\SF\\WORK\\CALLERS.LOG";
  disk.setFile(kConfig, valuesFile("0"));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(notices, "mosswick: " + log + ": not found; the bulletins show no visits\n");
  // The configuration stays in its usual place and names another work directory, where the log is
  // then looked for.
  disk.setFile(kConfig, crlf({"B", "C:\\SF\\NONE", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
                              "BULLET1.CLR", "0"}));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(notices,
            "mosswick: C:\\SF\\NONE\\CALLERS.LOG: its directory is not found; the bulletins show "
            "no visits\n");
  LogBuilder visits;
  visits.opening();
  for (long n = 1220; n <= 1235; ++n) visits.visit(n, "CALLER");
  disk.setFile(kLog, visits.bytes());
  // The skip looks for the caller ten below the resume number, 9999 - 10 = 9989, which this log
  // does not hold.
  disk.setFile(kConfig, valuesFile("9999"));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(notices,
            "mosswick: " + log +
                ": the resume skip found no caller 9989; the bulletins show the log's last "
                "visits, as a run without a skip\n");
  // The run before wrote 1236, so this one looks for caller 1226, finds it, and has nothing to
  // tell.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(notices, "");
  EXPECT_EQ(output, "");
}

TEST_F(RunSequenceTest, AMissingOrEmptyLogGivesPlaceholderRows) {
  disk.setFile(kConfig, valuesFile("0"));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rowNames(), std::vector<std::string>(10, "No Record        "));
  EXPECT_EQ(disk.file(kConfig), valuesFile(" 1 "));
  disk.setFile(kLog, "");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rowNames(), std::vector<std::string>(10, "No Record        "));
  // The configuration was not set again, so this run read the 1 that the first one wrote. Without
  // visits the number still goes up by one at each run.
  EXPECT_EQ(disk.file(kConfig), valuesFile(" 2 "));
}

// A log rewritten at every reading is not read without end, nor taken as it stood at any of
// them: after three readings the run ends with error 70 and leaves the bulletins and settings
// as they were; one that holds still at the third reading is read then.
TEST_F(RunSequenceTest, ALogRewrittenAtEveryReadingLeavesEveryFileAsItWas) {
  LogBuilder log;
  log.opening();
  for (long n = 1; n <= 3000; ++n) log.visit(n, "CALLER " + std::to_string(n));
  // The first rewrite strikes two blocks into the long log. Those that follow strike after 10
  // bytes, since the log is by then just two visits long.
  const size_t at = 2 * ChannelTable::kInputBlockSize;
  for (const int rewrites : {2, 3}) {
    SCOPED_TRACE(rewrites);
    disk.setFile(kConfig, valuesFile("0"));
    disk.setFile(kLog, log.bytes());
    // Text that no run writes, so finding it afterwards proves that the bulletin was not touched.
    disk.setFile(kPlain, "good plain");
    disk.setFile(kColour, "good colour");
    for (int rewrite = 1; rewrite <= rewrites; ++rewrite) {
      LogBuilder again;
      again.opening().visit(1, "REWRITE " + std::to_string(rewrite)).visit(2, "SECOND");
      // The rewrites line up, one for each reading, and each has its number in the first name, so
      // the row tells which state of the log was taken. With two, the third reading meets "REWRITE
      // 2" and no further change.
      disk.rewriteAfterReading(kLog, rewrite == 1 ? at : 10, again.bytes());
    }
    const int status = run();
    if (rewrites == 3) {
      EXPECT_EQ(status, kPermissionDenied);
      EXPECT_EQ(disk.file(kPlain), "good plain");
      EXPECT_EQ(disk.file(kColour), "good colour");
      EXPECT_EQ(disk.file(kConfig), valuesFile("0"));
      EXPECT_NE(notices.find("rewritten while it was read, 3 times in a row"), std::string::npos)
          << notices;
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(rowNames()[0], "REWRITE 2        ");
      EXPECT_EQ(disk.file(kConfig), valuesFile(" 3 "));
    }
  }
}

TEST_F(RunSequenceTest, AReadErrorInTheLogFinishesWithWhatTheWindowHolds) {
  LogBuilder log;
  log.opening().visit(1, "ALICE");
  // Taken before BOB is added, so reads fail right after the last byte of ALICE's visit.
  const size_t firstVisit = log.bytes().size();
  log.visit(2, "BOB");
  disk.setFile(kLog, log.bytes());
  disk.failReadsAfter(kLog, firstVisit, kDeviceIoError);
  disk.setFile(kConfig, valuesFile("0"));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rowNames()[0], "ALICE            ");
  EXPECT_EQ(rowNames()[1], "No Record        ");
}

// A log the sysop rewrote in place while it was read (cut short, or cut and written again,
// shorter or longer) is read again once as it is now; one the host appended to is read on.
TEST_F(RunSequenceTest, ALogRewrittenWhileReadIsReadAgainAsItIsNow) {
  const auto logOf = [](const std::string& name, long visits) {
    LogBuilder log;
    log.opening();
    for (long n = 1; n <= visits; ++n) log.visit(n, name + " " + std::to_string(n));
    return log.bytes();
  };
  const std::string before = logOf("CALLER", 3000);
  // Both places tried below must lie inside the log, with blocks still to read after the first of
  // them.
  ASSERT_GT(before.size(), 4 * ChannelTable::kInputBlockSize);
  LogBuilder appended;
  appended.opening();
  for (long n = 1; n <= 3000; ++n) appended.visit(n, "CALLER " + std::to_string(n));
  // The same opening and 3000 visits come first, so the log in place so far is unchanged and the
  // run can read on. The other cases change bytes that were already read.
  for (long n = 3001; n <= 3005; ++n) appended.visit(n, "LATE " + std::to_string(n));
  // The rows of callers first to last, each named as the log names it.
  const auto rows = [](long first, long last, const std::function<std::string(long)>& nameOf) {
    std::vector<std::string> names;
    for (long n = first; n <= last; ++n) {
      std::string name = nameOf(n);
      // Pads to the 17 columns that rowNames returns. A name must not be longer than that, or the
      // subtraction wraps round.
      names.push_back(name.append(17 - name.size(), ' '));
    }
    return names;
  };
  const auto named = [](const std::string& prefix) {
    // Captures the prefix by value, because the returned function is called after named has ended.
    return [prefix](long n) { return prefix + " " + std::to_string(n); };
  };
  // The window holds ten visits, so a log of 12 shows callers 3 to 12 and one of 4000 shows 3991
  // to 4000. The number written back is lastCaller + 1.
  const struct {
    const char* name;
    std::string now;
    std::vector<std::string> rows;
    long lastCaller;
  } cases[] = {
      {"cut short", logOf("SHORT", 12), rows(3, 12, named("SHORT")), 12},
      {"written again, longer", logOf("AGAIN", 4000), rows(3991, 4000, named("AGAIN")), 4000},
      {"written again, as long", logOf("AGAIN", 3000), rows(2991, 3000, named("AGAIN")), 3000},
      {"appended to by the host", appended.bytes(),
       rows(2996, 3005,
            [](long n) { return (n > 3000 ? "LATE " : "CALLER ") + std::to_string(n); }),
       3005},
  };
  // In the middle of the log, and just before the scan reads its last block.
  for (const size_t at :
       {2 * ChannelTable::kInputBlockSize,
        before.size() / ChannelTable::kInputBlockSize * ChannelTable::kInputBlockSize}) {
    // The division drops the remainder, so the second place is the start of the last, partly
    // filled block: a log of four and a half blocks gives four.
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at " << at);
      disk.setFile(kConfig, valuesFile("0"));
      disk.setFile(kLog, before);
      disk.rewriteAfterReading(kLog, at, c.now);
      EXPECT_EQ(run(), 0);
      EXPECT_EQ(rowNames(), c.rows);
      EXPECT_EQ(disk.file(kConfig), valuesFile(" " + std::to_string(c.lastCaller + 1) + " "));
    }
  }
}

// A log cut short while the resume skip reads it ends the skip there, with no target met: the
// log is read again from its start, skip and all, not only as a run without a skip, and the
// number written back is the new log's. A log with a quoted item in every visit is one whose
// skip the quick scan reads item by item.
TEST_F(RunSequenceTest, ALogRewrittenWhileTheSkipReadsItIsReadAgainSkipAndAll) {
  const auto logOf = [](const std::string& name, long visits, bool quoted) {
    LogBuilder log;
    log.opening();
    for (long n = 1; n <= visits; ++n) {
      log.visit(n, name + " " + std::to_string(n));
      if (quoted) log.line("\"A COMMENT, QUOTED\"");
    }
    return log.bytes();
  };
  // Both logs end up shown by their last ten visits, 3 to 12 and 2991 to 3000, though the first
  // lacks the skip's target and the second holds it.
  const struct {
    const char* name;
    long visits;
    std::string firstRow;
    const char* resumeWritten;
  } cases[] = {{"without the target", 12, "NOW 3            ", " 13 "},
               {"with the target", 3000, "NOW 2991         ", " 3001 "}};
  for (const ScanRoad road : {ScanRoad::kQuick, ScanRoad::kItemByItem}) {
    for (const bool quoted : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << (quoted ? ", quoted items" : "")
                                          << (road == ScanRoad::kQuick ? "" : ", item by item"));
        // The target is caller 2985, near the end of the 3000, so the skip is still searching when
        // the log changes after two blocks.
        disk.setFile(kConfig, valuesFile("2995"));
        disk.setFile(kLog, logOf("CALLER", 3000, quoted));
        disk.rewriteAfterReading(kLog, 2 * ChannelTable::kInputBlockSize,
                                 logOf("NOW", c.visits, quoted));
        EXPECT_EQ(run(road), 0);
        EXPECT_EQ(rowNames()[0], c.firstRow);
        EXPECT_EQ(disk.file(kConfig), valuesFile(c.resumeWritten));
      }
    }
  }
}

}  // namespace
}  // namespace mosswick
