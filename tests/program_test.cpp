#include <gtest/gtest.h>

#include <filesystem>

#include "support/config_files.h"
#include "support/log_builder.h"
#include "support/program_runner.h"
#include "support/temporary_directory.h"

namespace mosswick {
namespace {

using testing::LogBuilder;
using testing::readHostFile;
using testing::runProgramOn;
using testing::TemporaryDirectory;
using testing::writeHostFile;

using testing::crlf;
using testing::valuesFile;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(work());
    std::filesystem::create_directories(display());
  }

  std::filesystem::path work() const { return drive.path() / "SF/WORK"; }
  std::filesystem::path display() const { return drive.path() / "SF/DISPLAY"; }
  std::string config() const { return readHostFile(work() / "MOSSWICK.CFG"); }
  std::string plain() const { return readHostFile(display() / "BULLET1.BBS"); }
  std::string colour() const { return readHostFile(display() / "BULLET1.CLR"); }

  // Every entry of the drive, to see that no temporary file stays behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.path())) {
      names.push_back(std::filesystem::relative(entry.path(), drive.path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TemporaryDirectory drive;
};

TEST_F(ProgramTest, AFirstRunCreatesTheSettingsAndWritesBothBulletins) {
  LogBuilder log;
  log.opening().visit(1, "ALICE").visit(2, "BOB");
  writeHostFile(work() / "CALLERS.LOG", log.bytes());
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(config(), valuesFile(" 3 "));
  EXPECT_NE(plain().find("000002   BOB "), std::string::npos);
  EXPECT_NE(colour().find("000002   BOB "), std::string::npos);
  EXPECT_EQ(entries(), (std::vector<std::string>{"SF", "SF/DISPLAY", "SF/DISPLAY/BULLET1.BBS",
                                                 "SF/DISPLAY/BULLET1.CLR", "SF/WORK",
                                                 "SF/WORK/CALLERS.LOG", "SF/WORK/MOSSWICK.CFG"}));
}

TEST_F(ProgramTest, AMissingDisplayDirectoryEndsWithTheFatalReportAndItsCode) {
  std::filesystem::remove(display());
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 76);
  EXPECT_EQ(result.output.substr(0, result.output.size() - 11),
            "\r\nPath not found in line No line number in module MOSSWICK at address ");
  EXPECT_EQ(readHostFile(work() / "MOSSWICK.CFG").substr(0, 14), "Quillfen 808\r\n");
  const std::string defaults = config();
  EXPECT_EQ(std::count(defaults.begin(), defaults.end(), '\n'), 16);
  EXPECT_EQ(entries(), (std::vector<std::string>{"SF", "SF/WORK", "SF/WORK/MOSSWICK.CFG"}));
}

TEST_F(ProgramTest, AShortConfigurationIsKeptAsTheBackup) {
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"});
  writeHostFile(work() / "MOSSWICK.CFG", mine);
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(readHostFile(work() / "MOSSWICK.BAK"), mine);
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
    writeHostFile(work() / "CALLERS.LOG", logBytes);
    writeHostFile(work() / "MOSSWICK.CFG", valuesFile(resume));
    ASSERT_EQ(runProgramOn(drive.path()).status, 0);
    EXPECT_EQ(config(), valuesFile(writtenBack));
    TemporaryDirectory fresh;
    writeHostFile(fresh.path() / "SF/WORK/CALLERS.LOG", logBytes);
    writeHostFile(fresh.path() / "SF/WORK/MOSSWICK.CFG", valuesFile("0"));
    std::filesystem::create_directories(fresh.path() / "SF/DISPLAY");
    ASSERT_EQ(runProgramOn(fresh.path()).status, 0);
    EXPECT_EQ(plain(), readHostFile(fresh.path() / "SF/DISPLAY/BULLET1.BBS"));
    EXPECT_EQ(colour(), readHostFile(fresh.path() / "SF/DISPLAY/BULLET1.CLR"));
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

#include <signal.h>

#include "support/tmux_session.h"

namespace mosswick {
namespace {

using testing::paneCells;
using testing::TmuxSession;

// Runs the program from a shell in an 80 x 25 terminal and waits for the prompt after it.
class ProgramInTerminalTest : public ProgramTest {
 protected:
  void runInTerminal(TmuxSession& session) {
    session.type("PS1='$ '; MOSSWICK_DRIVE_C='" + drive.path().string() +
                 "' '" MOSSWICK_BINARY "'; echo status=$?");
  }
};

TEST_F(ProgramInTerminalTest, TheTimingReportStaysAndThePromptGetsItsColoursBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  LogBuilder log;
  log.opening().visit(1, "ALICE");
  writeHostFile(work() / "CALLERS.LOG", log.bytes());
  TmuxSession session("bash --norc --noprofile");
  runInTerminal(session);
  ASSERT_TRUE(session.waitFor("status=0"));
  const auto rows = paneCells(session.capture());
  auto text = [&](int row) {
    std::string line;
    for (const auto& cell : rows[static_cast<size_t>(row - 1)]) line += cell.glyph;
    return line;
  };
  EXPECT_EQ(text(15).substr(0, 17), "     Start Time: ");
  EXPECT_EQ(text(16).substr(0, 17), "     End Time:   ");
  EXPECT_EQ(text(17), "     --------------------");
  EXPECT_EQ(text(18).substr(0, 23), "     Total Time: 00:00:");
  // The shell goes on at row 19, column 1, in the terminal's own colours.
  EXPECT_EQ(text(19), "status=0");
  EXPECT_EQ(rows[18][0].foreground, -1);
  EXPECT_EQ(rows[18][0].background, -1);
  EXPECT_EQ(text(20).substr(0, 2), "$ ");
  EXPECT_EQ(rows[14][5].foreground, 37);
}

TEST_F(ProgramInTerminalTest, AFatalReportAppearsBelowTheDrawnStatusScreen) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  std::filesystem::remove(display());
  TmuxSession session("bash --norc --noprofile");
  runInTerminal(session);
  ASSERT_TRUE(session.waitFor("status=76"));
  const std::string capture = session.capture();
  const auto rows = paneCells(capture);
  EXPECT_EQ(rows[0][1].glyph, "\xE2\x95\x94");
  EXPECT_NE(capture.find("Path not found in line No line number in module MOSSWICK"),
            std::string::npos);
  EXPECT_NE(capture.find("Hit any key to return to system"), std::string::npos);
}

TEST_F(ProgramInTerminalTest, ASignalGivesTheTerminalItsColoursBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  // A sparse log of NUL bytes keeps the scan busy long enough to be signalled.
  writeHostFile(work() / "CALLERS.LOG", "");
  std::filesystem::resize_file(work() / "CALLERS.LOG", std::uintmax_t{64} << 30);
  const auto pidFile = drive.path() / "pid";
  TmuxSession session("bash --norc --noprofile");
  // Without job control the shell goes on after the signalled run as it would in a script.
  session.type("PS1='$ '; set +m; MOSSWICK_DRIVE_C='" + drive.path().string() +
               "' '" MOSSWICK_BINARY "' & echo $! >'" + pidFile.string() +
               "'; wait $!; echo status=$?");
  ASSERT_TRUE(session.waitFor("Version 1.12d"));
  ::kill(std::stoi(readHostFile(pidFile)), SIGTERM);
  ASSERT_TRUE(session.waitFor("status=143"));
  bool found = false;
  for (const auto& row : paneCells(session.capture())) {
    if (row.size() < 7 || row[0].glyph != "s" || row[6].glyph != "=") continue;
    found = true;
    EXPECT_EQ(row[0].foreground, -1);
    EXPECT_EQ(row[0].background, -1);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace mosswick

#include <random>

namespace mosswick {
namespace {

class BadInputTest : public ProgramTest {};

TEST_F(BadInputTest, ALogOfRandomBytesStillGivesBothBulletins) {
  std::mt19937 random(61);
  std::string bytes(1 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  writeHostFile(work() / "CALLERS.LOG", bytes);
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  const std::string bulletin = plain();
  EXPECT_EQ(std::count(bulletin.begin(), bulletin.end(), '\n'), 22);
  EXPECT_EQ(config().substr(0, 14), "Quillfen 808\r\n");
}

TEST_F(BadInputTest, ALogOfOneHugeLineEndsTheScanWithPlaceholders) {
  writeHostFile(work() / "CALLERS.LOG", std::string(100'000'000, 'x'));
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_NE(plain().find("000000   No Record"), std::string::npos);
}

TEST_F(BadInputTest, ALogThatIsADirectoryGivesPlaceholders) {
  std::filesystem::create_directories(work() / "CALLERS.LOG");
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_NE(plain().find("000000   No Record"), std::string::npos);
}

TEST_F(BadInputTest, AConfigurationThatIsADirectoryEndsTheRunWithError75) {
  std::filesystem::create_directories(work() / "MOSSWICK.CFG");
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.output.substr(0, 25), "\r\nPath/File access error ");
  EXPECT_TRUE(std::filesystem::is_directory(work() / "MOSSWICK.CFG"));
  EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.BBS"));
}

TEST_F(BadInputTest, ADisplayDirectoryThatIsAFileEndsTheRunWithError76) {
  writeHostFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  std::filesystem::remove(display());
  writeHostFile(display(), "not a directory");
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 76);
  EXPECT_EQ(config(), valuesFile("0"));
  EXPECT_EQ(readHostFile(display()), "not a directory");
}

TEST_F(BadInputTest, ANumberOf40DigitsIsReplacedByTheDefaultsAndKept) {
  const std::string mine = crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY",
                                 std::string(40, '9'), "BULLET1.BBS", "BULLET1.CLR", "0"});
  writeHostFile(work() / "MOSSWICK.CFG", mine);
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(readHostFile(work() / "MOSSWICK.BAK"), mine);
  EXPECT_EQ(config(), valuesFile(" 1 "));
}

}  // namespace
}  // namespace mosswick

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <thread>

#include "support/scratch_mount.h"

namespace mosswick {
namespace {

using testing::ScratchMount;
using testing::startProgramOn;
using testing::waitForProgram;

// The program on a host where others may write the board's directories, or where the
// operator's shell set limits and ignored signals.
class HostileHostTest : public ProgramTest {
 protected:
  bool anyTemporary() const {
    for (const auto& name : entries()) {
      if (name.find(".mosswick-") != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(HostileHostTest, LinksAtTheOutputNamesAreReplacedAndWhatTheyPointToIsLeftAlone) {
  TemporaryDirectory elsewhere;
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK"});
  writeHostFile(work() / "MOSSWICK.CFG", mine);
  const std::pair<std::filesystem::path, std::string> links[] = {
      {display() / "BULLET1.BBS", "plain"},
      {display() / "bullet1.clr", "colour"},
      {work() / "MOSSWICK.BAK", "backup"}};
  for (const auto& [name, target] : links) {
    writeHostFile(elsewhere.path() / target, "system file " + target);
    std::filesystem::create_symlink(elsewhere.path() / target, name);
  }
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  for (const auto& [name, target] : links) {
    SCOPED_TRACE(target);
    EXPECT_EQ(readHostFile(elsewhere.path() / target), "system file " + target);
    EXPECT_EQ(std::filesystem::symlink_status(name).type(), std::filesystem::file_type::regular);
  }
  EXPECT_EQ(readHostFile(work() / "MOSSWICK.BAK"), mine);
  EXPECT_NE(readHostFile(display() / "bullet1.clr").find("\x1b["), std::string::npos);
}

TEST_F(HostileHostTest, AConfigurationLinkIsReadThroughAndReplacedByTheRewrite) {
  TemporaryDirectory elsewhere;
  const std::string linked = crlf({"Linked Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400",
                                   "BULLET1.BBS", "BULLET1.CLR", "0"});
  writeHostFile(elsewhere.path() / "settings", linked);
  std::filesystem::create_symlink(elsewhere.path() / "settings", work() / "MOSSWICK.CFG");
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_NE(plain().find("Linked Board"), std::string::npos);
  EXPECT_EQ(readHostFile(elsewhere.path() / "settings"), linked);
  EXPECT_FALSE(std::filesystem::is_symlink(work() / "MOSSWICK.CFG"));
  EXPECT_EQ(config().substr(0, 14), "Linked Board\r\n");
}

// Makes a FIFO, or a character device node with the given numbers, in the test's own drive.
void makeNode(const std::filesystem::path& path, int major = -1, int minor = 0) {
  if (major < 0) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  } else {
    ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0644, ::makedev(major, minor)), 0);
  }
}

TEST_F(HostileHostTest, AnOutputNameThatIsAFifoOrADeviceIsError75AndLeftAsItIs) {
  struct Case {
    const char* name;
    int major;
    int minor;
  };
  for (const Case& c : {Case{"BULLET1.BBS", -1, 0}, Case{"BULLET1.CLR", 1, 3}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(display());
    std::filesystem::create_directories(display());
    writeHostFile(work() / "MOSSWICK.CFG", valuesFile("0"));
    makeNode(display() / c.name, c.major, c.minor);
    const auto result = runProgramOn(drive.path());
    EXPECT_EQ(result.status, 75);
    EXPECT_EQ(result.output.substr(0, 25), "\r\nPath/File access error ");
    const auto type = std::filesystem::symlink_status(display() / c.name).type();
    EXPECT_EQ(type, c.major < 0 ? std::filesystem::file_type::fifo
                                : std::filesystem::file_type::character);
    EXPECT_EQ(config(), valuesFile("0"));
    EXPECT_FALSE(anyTemporary());
  }
}

TEST_F(HostileHostTest, AnInputThatIsNotARegularFileIsTreatedAsOneThatCannotBeOpened) {
  writeHostFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  // A FIFO without a writer, and a node of the zero device, which never ends.
  for (int major : {-1, 1}) {
    SCOPED_TRACE(major);
    std::filesystem::remove(work() / "CALLERS.LOG");
    makeNode(work() / "CALLERS.LOG", major, 5);
    const auto result = runProgramOn(drive.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(plain().find("000000   No Record"), std::string::npos);
  }
  // A configuration that links to a zero device reads as a missing one; the link is replaced.
  TemporaryDirectory elsewhere;
  makeNode(elsewhere.path() / "zero", 1, 5);
  std::filesystem::remove(work() / "MOSSWICK.CFG");
  std::filesystem::create_symlink(elsewhere.path() / "zero", work() / "MOSSWICK.CFG");
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(config(), valuesFile(" 1 "));
  EXPECT_FALSE(std::filesystem::exists(work() / "MOSSWICK.BAK"));
  // A configuration that is a FIFO reads as a missing one too, and then cannot be replaced.
  std::filesystem::remove(work() / "MOSSWICK.CFG");
  makeNode(work() / "MOSSWICK.CFG");
  EXPECT_EQ(runProgramOn(drive.path()).status, 75);
  EXPECT_EQ(std::filesystem::symlink_status(work() / "MOSSWICK.CFG").type(),
            std::filesystem::file_type::fifo);
}

TEST_F(HostileHostTest, AFileSizeLimitIsADiskFullAlsoWhenTheReportCannotBeWritten) {
  struct Case {
    const char* name;
    bool closedOutput;
    bool sizeSignalIgnored;
  };
  for (const Case& c : {Case{"limit", false, false}, Case{"limit, output closed", true, false},
                        Case{"limit ignored, output closed", true, true}}) {
    SCOPED_TRACE(c.name);
    writeHostFile(work() / "MOSSWICK.CFG", valuesFile("0"));
    const pid_t program = startProgramOn(drive.path(), [&] {
      const rlimit oneBlock{1024, 1024};
      ::setrlimit(RLIMIT_FSIZE, &oneBlock);
      if (c.sizeSignalIgnored) ::signal(SIGXFSZ, SIG_IGN);
      if (c.closedOutput) {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(126);
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
      }
    });
    EXPECT_EQ(waitForProgram(program), 61);
    EXPECT_EQ(config(), valuesFile("0"));
    EXPECT_FALSE(anyTemporary());
  }
}

// Holds the lock that a run takes on its work directory.
class WorkDirectoryLock {
 public:
  explicit WorkDirectoryLock(const std::filesystem::path& work)
      : fd_(::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    ::flock(fd_, LOCK_EX);
  }
  ~WorkDirectoryLock() { release(); }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(HostileHostTest, ARunWaitsWhileAnotherHoldsTheBoardAndThenRunsNormally) {
  WorkDirectoryLock other(work());
  const pid_t program = startProgramOn(drive.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(::waitpid(program, &status, WNOHANG), 0) << "the run did not wait";
  EXPECT_FALSE(std::filesystem::exists(work() / "MOSSWICK.CFG"));
  other.release();
  EXPECT_EQ(waitForProgram(program), 0);
  EXPECT_EQ(config(), valuesFile(" 1 "));
}

TEST_F(HostileHostTest, OverlappingRunsKeepTheUsersConfigurationAndWholeBulletins) {
  LogBuilder log;
  log.opening().visit(1, "ALICE").visit(2, "BOB");
  writeHostFile(work() / "CALLERS.LOG", log.bytes());
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  const std::string plainAfter = plain();
  const std::string colourAfter = colour();
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"});
  for (int pair = 0; pair < 40; ++pair) {
    SCOPED_TRACE(pair);
    writeHostFile(work() / "MOSSWICK.CFG", pair % 2 ? mine : valuesFile("0"));
    std::filesystem::remove(work() / "MOSSWICK.BAK");
    const pid_t first = startProgramOn(drive.path());
    const pid_t second = startProgramOn(drive.path());
    EXPECT_EQ(waitForProgram(first), 0);
    EXPECT_EQ(waitForProgram(second), 0);
    EXPECT_EQ(config(), valuesFile(" 3 "));
    EXPECT_EQ(readHostFile(work() / "MOSSWICK.BAK"), pair % 2 ? mine : "");
    EXPECT_EQ(plain(), plainAfter);
    EXPECT_EQ(colour(), colourAfter);
  }
}

// The board's files before a run on a nearly full disk.
struct BoardFiles {
  std::string config;
  std::string backup = "old backup\r\n";
  std::string plain = "old plain\r\n";
  std::string colour = "old colour\r\n";
};

// Fills a tmpfs up to the given number of free pages.
void leaveFreePages(const std::filesystem::path& onDisk, unsigned long pages) {
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(onDisk.c_str(), &disk), 0);
  ASSERT_GE(disk.f_bavail, pages);
  writeHostFile(onDisk / "filler", std::string((disk.f_bavail - pages) * disk.f_bsize, 'f'));
}

TEST_F(HostileHostTest, AFullDiskAtEachOutputLeavesTheEarlierFilesWholeAndNoTemporary) {
  TemporaryDirectory tmpfsDrive;
  ScratchMount disk(tmpfsDrive.path() / "SF");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK"});
  LogBuilder log;
  log.opening().visit(1, "ALICE");
  // On a disk that is not full: the files a whole run leaves.
  writeHostFile(work() / "CALLERS.LOG", log.bytes());
  writeHostFile(work() / "MOSSWICK.CFG", mine);
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  const BoardFiles after{config(), readHostFile(work() / "MOSSWICK.BAK"), plain(), colour()};
  // Every output but the failing one replaces a file of the same size in pages; the one before
  // it replaces an empty file and takes the last free page.
  struct Case {
    const char* failing;
    unsigned long freePages;
    BoardFiles before;
    BoardFiles left;
  };
  const BoardFiles old{mine};
  const std::string defaults = testing::defaultsFile();
  const Case cases[] = {
      {"backup", 0, old, old},
      {"defaults", 1, {mine, ""}, {mine, mine}},
      {"plain", 1, {""}, {defaults}},
      {"colour", 1, {mine, old.backup, ""}, {defaults, mine, after.plain}},
      {"rewrite",
       1,
       {mine, old.backup, old.plain, ""},
       {defaults, mine, after.plain, after.colour}},
  };
  const auto sf = tmpfsDrive.path() / "SF";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    for (const auto& entry : std::filesystem::directory_iterator(sf)) {
      std::filesystem::remove_all(entry.path());
    }
    writeHostFile(sf / "WORK/CALLERS.LOG", log.bytes());
    writeHostFile(sf / "WORK/MOSSWICK.CFG", c.before.config);
    writeHostFile(sf / "WORK/MOSSWICK.BAK", c.before.backup);
    writeHostFile(sf / "DISPLAY/BULLET1.BBS", c.before.plain);
    writeHostFile(sf / "DISPLAY/BULLET1.CLR", c.before.colour);
    leaveFreePages(sf, c.freePages);
    const auto result = runProgramOn(tmpfsDrive.path());
    EXPECT_EQ(result.status, 61);
    EXPECT_NE(result.output.find("Disk full in line"), std::string::npos);
    EXPECT_EQ(readHostFile(sf / "WORK/MOSSWICK.CFG"), c.left.config);
    EXPECT_EQ(readHostFile(sf / "WORK/MOSSWICK.BAK"), c.left.backup);
    EXPECT_EQ(readHostFile(sf / "DISPLAY/BULLET1.BBS"), c.left.plain);
    EXPECT_EQ(readHostFile(sf / "DISPLAY/BULLET1.CLR"), c.left.colour);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sf)) {
      EXPECT_EQ(entry.path().filename().string().find(".mosswick-"), std::string::npos);
    }
  }
}

TEST_F(HostileHostTest, SignalsAtRandomMomentsLeaveNoTemporaryAndNoHalfWrittenFile) {
  LogBuilder log;
  log.opening();
  for (long n = 1; n <= 150'000; ++n) log.visit(n, "CALLER " + std::to_string(n % 977));
  writeHostFile(work() / "CALLERS.LOG", log.bytes());
  const BoardFiles old{valuesFile("0")};
  auto plantOld = [&] {
    writeHostFile(work() / "MOSSWICK.CFG", old.config);
    writeHostFile(display() / "BULLET1.BBS", old.plain);
    writeHostFile(display() / "BULLET1.CLR", old.colour);
  };
  plantOld();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  const auto runLength = std::chrono::steady_clock::now() - start;
  const BoardFiles after{config(), "", plain(), colour()};
  std::mt19937 random(143);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  int ended = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    plantOld();
    const pid_t program = startProgramOn(drive.path());
    const auto wait = runLength * (random() % 1200) / 1000;
    std::this_thread::sleep_for(wait);
    const int signalNumber = signals[random() % 4];
    ::kill(program, signalNumber);
    const int status = waitForProgram(program);
    if (status != 0) {
      EXPECT_EQ(status, 128 + signalNumber);
      ++ended;
    }
    EXPECT_TRUE(config() == old.config || config() == after.config);
    EXPECT_TRUE(plain() == old.plain || plain() == after.plain);
    EXPECT_TRUE(colour() == old.colour || colour() == after.colour);
    EXPECT_FALSE(anyTemporary());
  }
  EXPECT_GT(ended, 5);
}

}  // namespace
}  // namespace mosswick
