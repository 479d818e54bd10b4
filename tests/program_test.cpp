#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/board_lock.h"
#include "support/config_files.h"
#include "support/files.h"
#include "support/log_builder.h"
#include "support/program_fixture.h"
#include "support/program_runner.h"
#include "support/temporary_directory.h"

namespace mosswick {
namespace {

using testing::crlf;
using testing::LogBuilder;
using testing::ProgramTest;
using testing::readFile;
using testing::runProgramOn;
using testing::TemporaryDirectory;
using testing::valuesFile;
using testing::writeFile;

TEST_F(ProgramTest, AFirstRunCreatesTheSettingsAndWritesBothBulletins) {
  LogBuilder log;
  log.opening().visit(1, "ALICE").visit(2, "BOB");
  writeFile(work() / "CALLERS.LOG", log.bytes());
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(config(), valuesFile(" 3 "));
  EXPECT_NE(plain().find("000002   BOB "), std::string::npos);
  EXPECT_NE(colour().find("000002   BOB "), std::string::npos);
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"SF", "SF/DISPLAY", "SF/DISPLAY/BULLET1.BBS",
                                      "SF/DISPLAY/BULLET1.CLR", "SF/WORK", "SF/WORK/CALLERS.LOG",
                                      "SF/WORK/MOSSWICK.CFG", "SF/WORK/MOSSWICK.LCK"}));
}

// Standard error, here a pipe as under cron, gets one line for a log that cannot be read.
TEST_F(ProgramTest, ALogThatCannotBeReadIsNoticedOnStandardError) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  const auto result = runProgramOn(drive.path(), "2>&1");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\WORK\\CALLERS.LOG (" +
                               (work() / "CALLERS.LOG").string() +
                               "): not found; the bulletins show no visits\n");
  EXPECT_NE(plain().find("No Record"), std::string::npos);
}

// Settings that give way to the defaults are never replaced in silence: the line says why, and
// where the old file went.
TEST_F(ProgramTest, ASettingsFileReplacedByTheDefaultsIsNoticed) {
  const std::string cfg =
      "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG (" + (work() / "MOSSWICK.CFG").string() + ")";
  const std::string kept =
      "; the default settings replaced it, and the old file is "
      "C:\\SF\\WORK\\MOSSWICK.BAK (" +
      (work() / "MOSSWICK.BAK").string() + ")\n";
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::string notice;
  } cases[] = {
      {"missing", std::nullopt,
       cfg + " was not found; it was made with the default "
             "settings\n"},
      {"empty", "", cfg + " is empty; it was made with the default settings\n"},
      {"an end-of-file mark alone", "\x1a",
       cfg + " is empty; it was made with the default settings\n"},
      {"blanks, line ends and NULs", std::string(" \t\r\n\0\0", 6),
       cfg + " is empty; it was made with the default settings\n"},
      {"three lines", crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"}),
       cfg + " holds 3 of its 7 values" + kept},
      {"lines ended by LF",
       "My Board\nC:\\SF\\WORK\nC:\\SF\\DISPLAY\n9600\nBULLET1.BBS\nBULLET1.CLR\n0\n",
       cfg +
           " holds 1 of its 7 values (its lines end in LF "
           "only, not CR LF)" +
           kept},
      {"a speed out of range",
       crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "1E+99", "A", "B", "0"}),
       cfg + ": value 4 is a number out of range" + kept},
  };
  // The backup keeps the file the defaults replaced when it holds a byte; an older backup, the
  // last copy of real settings when a crashed editor left an empty file, stays otherwise.
  const std::string older = crlf({"Older Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"});
  for (const auto& c : cases) {
    for (const bool olderBackup : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (olderBackup ? ", with an older backup" : ""));
      std::filesystem::remove(work() / "MOSSWICK.BAK");
      std::filesystem::remove(work() / "MOSSWICK.CFG");
      if (olderBackup) writeFile(work() / "MOSSWICK.BAK", older);
      if (c.file) writeFile(work() / "MOSSWICK.CFG", *c.file);
      writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
      const auto result = runProgramOn(drive.path(), "2>&1");
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.output, c.notice);
      const bool keptAsBackup =
          c.file && c.file->find_first_not_of(std::string(" \t\r\n\0\x1a", 6)) != std::string::npos;
      const std::optional<std::string> backup = keptAsBackup  ? c.file
                                                : olderBackup ? std::optional<std::string>(older)
                                                              : std::nullopt;
      EXPECT_EQ(std::filesystem::exists(work() / "MOSSWICK.BAK"), backup.has_value());
      if (backup) {
        EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), *backup);
      }
    }
  }
}

// Every fatal error says on standard error which file it concerns, by its DOS path and the
// host path, and why; a drive without a folder names the variable that gives it one.
TEST_F(ProgramTest, EveryFatalErrorNamesItsFileAndCause) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  const std::string host = drive.path().string();
  std::filesystem::remove_all(display());
  auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 76);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\DISPLAY\\BULLET1.BBS (" + host +
                               "/SF/DISPLAY/BULLET1.BBS): there is no directory " + host +
                               "/SF/DISPLAY\n");
  std::filesystem::create_directories(display() / "BULLET1.BBS");
  result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\DISPLAY\\BULLET1.BBS (" + host +
                               "/SF/DISPLAY/BULLET1.BBS): not a regular file\n");
  const std::string missing = host + "/nowhere";
  result = runProgramOn(missing, "2>&1 >/dev/null");
  const std::string why = "drive C: is " + missing +
                          ", which is not a directory; set MOSSWICK_DRIVE_C to the folder of the "
                          "board's drive C:";
  EXPECT_EQ(result.status, 76);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG (" + missing +
                               "/SF/WORK/MOSSWICK.CFG): " + why + "\n");
}

// An empty drive setting names no folder: error 68 with the variable to set, not the current
// directory taken for the drive, whatever it holds.
TEST_F(ProgramTest, AnEmptyDriveSettingIsRefusedWithTheVariableToSet) {
  const auto result = runProgramOn("", "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 68);
  EXPECT_NE(result.output.find("MOSSWICK_DRIVE_C is empty; set it to the folder of the board's "
                               "drive C:"),
            std::string::npos)
      << result.output;
}

// A bulletin whose name is empty, or ends in "\\", names a folder, not a file: the run ends at the
// plain bulletin with "Path not found" where that folder is missing, and makes no file in its
// place, nor rewrites the settings.
TEST_F(ProgramTest, ABulletinPathThatEndsAtAFolderMakesNoFile) {
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  for (const auto& [folder, plain] :
       {std::pair{"C:\\SF\\NEWDIR", ""}, std::pair{"C:\\SF\\DISPLAY", "BULLET1.BBS\\"}}) {
    SCOPED_TRACE(std::string(folder) + " " + plain);
    const std::string settings =
        crlf({"Quillfen 808", "C:\\SF\\WORK", folder, "9600", plain, "BULLET1.CLR", "0"});
    writeFile(work() / "MOSSWICK.CFG", settings);
    EXPECT_EQ(runProgramOn(drive.path(), "2>/dev/null").status, 76);
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "SF/NEWDIR"));
    EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.BBS"));
    EXPECT_EQ(readFile(work() / "MOSSWICK.CFG"), settings);
  }
}

// A run that finds the board's lock held says that it waits for its turn, and runs when it
// gets it. The line carries no control byte of the folder's name to the terminal.
TEST_F(ProgramTest, ARunThatWaitsForItsTurnSaysSo) {
  const auto board = drive.path() / "B\x1b]0;X";
  const auto boardWork = board / "SF/WORK";
  std::filesystem::create_directories(boardWork);
  std::filesystem::create_directories(board / "SF/DISPLAY");
  writeFile(boardWork / "MOSSWICK.CFG", valuesFile("0"));
  const auto notices = drive.path() / "notices";
  testing::BoardLock held(boardWork);
  const pid_t program = testing::startProgramOn(board, [&] {
    const int file = ::open(notices.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, STDERR_FILENO);
  });
  // The lock is held until the run says it waits, however busy the machine.
  for (int tries = 0; tries < 1000 && readFile(notices).empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  held.release();
  EXPECT_EQ(testing::waitForProgram(program), 0);
  EXPECT_EQ(readFile(notices).rfind(
                "mosswick: C:\\SF\\WORK (" + drive.path().string() +
                    "/B?]0;X/SF/WORK): another program holds the board's lock on this "
                    "folder, another run of the board most likely; this run "
                    "waits for its turn, at most 60 s\n",
                0),
            0u)
      << readFile(notices);
  EXPECT_TRUE(std::filesystem::exists(board / "SF/DISPLAY/BULLET1.BBS"));
}

// Every line for the sysop names the file by its DOS path, says where it was looked for and
// what to set, and carries no control byte from the configuration to the terminal.
TEST_F(ProgramTest, EveryLineForTheSysopNamesItsFileAndCarriesNoControlByte) {
  const std::string host = drive.path().string();
  const auto settings = [](const std::string& work, const std::string& display) {
    return crlf({"My Board", work, display, "9600", "BULLET1.BBS", "BULLET1.CLR", "0"});
  };
  const struct {
    const char* name;
    std::string config;
    bool backupIsAFolder;
    int status;
    std::string line;
  } cases[] = {
      {"an escape sequence in the display path", settings("C:\\SF\\WORK", "C:\\SF\\D\x1b[2J"),
       false, 76,
       "mosswick: C:\\SF\\D?[2J\\BULLET1.BBS (" + host +
           "/SF/D\x1b[2J/BULLET1.BBS): there is no "
           "directory " +
           host + "/SF/D\x1b[2J\n"},
      {"a work folder on a drive without a folder", settings("D:\\WORK", "C:\\SF\\DISPLAY"), false,
       0,
       "mosswick: D:\\WORK\\CALLERS.LOG: drive D: has no folder; set MOSSWICK_DRIVE_D to the "
       "folder "
       "of the board's drive D:; the bulletins show no visits\n"},
      {"a missing work folder", settings("C:\\NONE", "C:\\SF\\DISPLAY"), false, 0,
       "mosswick: C:\\NONE\\CALLERS.LOG (" + host + "/NONE/CALLERS.LOG): there is no directory " +
           host + "/NONE; the bulletins show no visits\n"},
      {"a backup that is a folder", "short\r\n", true, 75,
       "mosswick: C:\\SF\\WORK\\MOSSWICK.BAK (" + host +
           "/SF/WORK/MOSSWICK.BAK): not a regular file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(work() / "MOSSWICK.BAK");
    if (c.backupIsAFolder) std::filesystem::create_directory(work() / "MOSSWICK.BAK");
    writeFile(work() / "MOSSWICK.CFG", c.config);
    const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
    EXPECT_EQ(result.status, c.status);
    std::string masked = c.line;
    std::replace(masked.begin(), masked.end(), '\x1b', '?');
    EXPECT_NE(result.output.find(masked), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << result.output;
  }
}

// Arguments it does not take are refused with the usage before anything is read or written.
TEST_F(ProgramTest, ArgumentsItDoesNotTakeAreRefusedWithStatus2) {
  const struct {
    const char* arguments;
    const char* line;
  } cases[] = {
      {"--hlep", "mosswick: unknown argument: --hlep\n"},
      {"'/?'", "mosswick: unknown argument: /?\n"},
      {"now", "mosswick: unknown argument: now\n"},
      {"--help now", "mosswick: unknown argument: now\n"},
      {"-", "mosswick: unknown argument: -\n"},
      {"''", "mosswick: unknown argument: \"\"\n"},
      {"\"$(printf 'a\\033[2Jb')\"", "mosswick: unknown argument: a?[2Jb\n"},
      {"--version --help", "mosswick: it takes one option at a time, not 2\n"},
      {"-h -h", "mosswick: it takes one option at a time, not 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = runProgramOn(drive.path(), std::string(c.arguments) + " 2>&1");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output.substr(0, std::string(c.line).size()), c.line) << result.output;
    EXPECT_NE(result.output.find("Usage: mosswick [-h | --help | --version]"), std::string::npos);
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"SF", "SF/DISPLAY", "SF/WORK"}));
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    const std::string shown = runProgramOn(drive.path(), help).output;
    EXPECT_NE(shown.find("--version"), std::string::npos);
    EXPECT_NE(shown.find("man mosswick"), std::string::npos);
  }
}

TEST_F(ProgramTest, AMissingDisplayDirectoryEndsWithTheFatalReportAndItsCode) {
  std::filesystem::remove(display());
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 76);
  EXPECT_EQ(result.output.substr(0, result.output.size() - 11),
            "\r\nPath not found in line No line number in module MOSSWICK at address ");
  EXPECT_EQ(readFile(work() / "MOSSWICK.CFG").substr(0, 14), "Quillfen 808\r\n");
  const std::string defaults = config();
  EXPECT_EQ(std::count(defaults.begin(), defaults.end(), '\n'), 16);
  EXPECT_EQ(entries(), (std::vector<std::string>{"SF", "SF/WORK", "SF/WORK/MOSSWICK.CFG",
                                                 "SF/WORK/MOSSWICK.LCK"}));
}

TEST_F(ProgramTest, AShortConfigurationIsKeptAsTheBackup) {
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"});
  writeFile(work() / "MOSSWICK.CFG", mine);
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), mine);
  EXPECT_EQ(config(), valuesFile(" 1 "));
}

TEST_F(ProgramTest, HelpAndVersionTouchNoFile) {
  const auto version = runProgramOn(drive.path(), "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.output.find("1.12d"), std::string::npos);
  EXPECT_EQ(runProgramOn(drive.path(), "--help").status, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"SF", "SF/DISPLAY", "SF/WORK"}));
}

// Runs the program over the log with the resume number given, and again with no skip on a
// fresh drive, and expects the same bulletins of both.
class ResumeRunsTest : public ProgramTest {
 protected:
  void runWithResume(const std::string& logBytes, const std::string& resume,
                     const std::string& writtenBack) {
    writeFile(work() / "CALLERS.LOG", logBytes);
    writeFile(work() / "MOSSWICK.CFG", valuesFile(resume));
    ASSERT_EQ(runProgramOn(drive.path()).status, 0);
    EXPECT_EQ(config(), valuesFile(writtenBack));
    TemporaryDirectory fresh;
    writeFile(fresh.path() / "SF/WORK/CALLERS.LOG", logBytes);
    writeFile(fresh.path() / "SF/WORK/MOSSWICK.CFG", valuesFile("0"));
    std::filesystem::create_directories(fresh.path() / "SF/DISPLAY");
    ASSERT_EQ(runProgramOn(fresh.path()).status, 0);
    EXPECT_EQ(plain(), readFile(fresh.path() / "SF/DISPLAY/BULLET1.BBS"));
    EXPECT_EQ(colour(), readFile(fresh.path() / "SF/DISPLAY/BULLET1.CLR"));
  }
};

LogBuilder consecutiveLog(long first, long last) {
  LogBuilder log;
  log.opening();
  for (long n = first; n <= last; ++n) log.visit(n, "CALLER " + std::to_string(n));
  return log;
}

TEST_F(ResumeRunsTest, AFirstRunWritesBackTheLastCallerPlusOne) {
  runWithResume(consecutiveLog(1000, 1240).bytes(), "0", " 1241 ");
  runWithResume(LogBuilder().opening().line("no headers here").bytes(), "0", " 1 ");
}

TEST_F(ResumeRunsTest, ASkipToTenBelowTheResumeNumberGivesTheSameBulletins) {
  runWithResume(consecutiveLog(1000, 1240).bytes(), "1235", " 1241 ");
  EXPECT_NE(plain().find("001231   CALLER 1231"), std::string::npos);
  EXPECT_NE(plain().find("001240   CALLER 1240"), std::string::npos);
  const std::string before = plain();
  runWithResume(consecutiveLog(1000, 1240).bytes(), "1241", " 1241 ");
  EXPECT_EQ(plain(), before);
}

TEST_F(ResumeRunsTest, AppendedVisitsAreReportedOnTheNextRun) {
  LogBuilder log = consecutiveLog(1000, 1234);
  runWithResume(log.bytes(), "0", " 1235 ");
  log.visit(1235, "NEW ONE").visit(1236, "NEW TWO");
  runWithResume(log.bytes(), "1235", " 1237 ");
  EXPECT_NE(plain().find("001236   NEW TWO"), std::string::npos);
}

TEST_F(ResumeRunsTest, ASkipThatMissesItsTargetReadsTheLogAgain) {
  // The log was replaced by one with lower numbers.
  runWithResume(consecutiveLog(1, 40).bytes(), "1235", " 41 ");
  EXPECT_NE(plain().find("000040   CALLER 40"), std::string::npos);
  // A board below ten callers, and a negative resume number.
  runWithResume(consecutiveLog(1, 6).bytes(), "7", " 7 ");
  runWithResume(consecutiveLog(1, 6).bytes(), "-5", " 7 ");
  // The target's header is the log's first item, which the skip never sees.
  LogBuilder first;
  first.header(20).name("FIRST ", "10:00:00", "03-15-94", " 2400").logOff("FIRST ", "10:10:00");
  for (long n = 21; n <= 30; ++n) first.visit(n, "CALLER " + std::to_string(n));
  runWithResume(first.bytes(), "30", " 31 ");
}

}  // namespace
}  // namespace mosswick
