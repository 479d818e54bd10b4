#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "base/error.h"
#include "host/run_lock.h"
#include "support/board_lock.h"
#include "support/config_files.h"
#include "support/files.h"
#include "support/log_builder.h"
#include "support/program_fixture.h"
#include "support/program_runner.h"
#include "support/scratch_mount.h"
#include "support/special_files.h"
#include "support/temporary_directory.h"

namespace mosswick {
namespace {

using testing::BoardLock;
using testing::crlf;
using testing::LogBuilder;
using testing::ProgramTest;
using testing::readFile;
using testing::runProgramOn;
using testing::ScratchMount;
using testing::startProgramOn;
using testing::TemporaryDirectory;
using testing::valuesFile;
using testing::waitForProgram;
using testing::writeFile;

// The program on a host where others may write the board's directories, or where the
// operator's shell set limits and ignored signals.
class HostileHostTest : public ProgramTest {
 protected:
  // Temporaries carry this mark in their names, after the name of the output they are to replace.
  bool anyTemporary() const {
    for (const auto& name : entries()) {
      if (name.find(".mosswick-") != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(HostileHostTest, LinksAtTheOutputNamesAreReplacedAndWhatTheyPointToIsLeftAlone) {
  TemporaryDirectory elsewhere;
  // Only two of the values are given, so the run falls back on the defaults, and this text has to
  // turn up unchanged in the backup.
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK"});
  writeFile(work() / "MOSSWICK.CFG", mine);
  const std::pair<std::filesystem::path, std::string> links[] = {
      {display() / "BULLET1.BBS", "plain"},
      {display() / "bullet1.clr", "colour"},
      {work() / "MOSSWICK.BAK", "backup"}};
  for (const auto& [name, target] : links) {
    writeFile(elsewhere.path() / target, "system file " + target);
    std::filesystem::create_symlink(elsewhere.path() / target, name);
  }
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  for (const auto& [name, target] : links) {
    SCOPED_TRACE(target);
    EXPECT_EQ(readFile(elsewhere.path() / target), "system file " + target);
    EXPECT_EQ(std::filesystem::symlink_status(name).type(), std::filesystem::file_type::regular);
  }
  EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), mine);
  // The run was to write BULLET1.CLR, and the escape sequence shows that it used the lower-case
  // name already there.
  EXPECT_NE(readFile(display() / "bullet1.clr").find("\x1b["), std::string::npos);
}

TEST_F(HostileHostTest, AConfigurationLinkIsReadThroughAndReplacedByTheRewrite) {
  TemporaryDirectory elsewhere;
  // All seven values are present, so the run takes them as they are and no defaults replace the
  // board's name.
  const std::string linked = crlf({"Linked Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400",
                                   "BULLET1.BBS", "BULLET1.CLR", "0"});
  writeFile(elsewhere.path() / "settings", linked);
  std::filesystem::create_symlink(elsewhere.path() / "settings", work() / "MOSSWICK.CFG");
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_NE(plain().find("Linked Board"), std::string::npos);
  EXPECT_EQ(readFile(elsewhere.path() / "settings"), linked);
  EXPECT_FALSE(std::filesystem::is_symlink(work() / "MOSSWICK.CFG"));
  EXPECT_EQ(config().substr(0, 14), "Linked Board\r\n");
}

TEST_F(HostileHostTest, PathsThatClimbAboveTheDrivesRootAreMissingDirectories) {
  // Drive C: is a directory inside the test's own, so that a path that left the drive would
  // land in a directory that exists.
  TemporaryDirectory outer;
  const auto driveC = outer.path() / "drive_c";
  std::filesystem::create_directories(outer.path() / "outdir");
  std::filesystem::create_directories(driveC / "SF/WORK");
  std::filesystem::create_directories(driveC / "SF/DISPLAY");
  // Each entry is a display folder and a plain bulletin name. In the second, only the joined path
  // climbs out: from SF\DISPLAY two steps reach the root, and the third would leave it for outdir.
  const std::string settings[][2] = {{"C:\\..\\outdir", "BULLET1.BBS"},
                                     {"C:\\SF\\DISPLAY", "..\\..\\..\\outdir\\X"},
                                     {"C:\\SF\\..\\..\\outdir", "BULLET1.BBS"}};
  for (const auto& [display, plainName] : settings) {
    SCOPED_TRACE(display + "\\" + plainName);
    writeFile(driveC / "SF/WORK/MOSSWICK.CFG",
              crlf({"My Board", "C:\\SF\\WORK", display, "9600", plainName, "BULLET1.CLR", "0"}));
    const auto result = runProgramOn(driveC);
    EXPECT_EQ(result.status, 76);
    EXPECT_EQ(result.output.substr(0, 16), "\r\nPath not found");
    EXPECT_TRUE(std::filesystem::is_empty(outer.path() / "outdir"));
  }
}

TEST_F(HostileHostTest, TemporariesLeftByAKilledRunGoAndOtherNamesStay) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  // The pattern is a dot, the output's name, .mosswick- and six letters or digits.
  const std::filesystem::path stale[] = {work() / ".MOSSWICK.CFG.mosswick-a1B2c3",
                                         display() / ".BULLET1.BBS.mosswick-XyZ789",
                                         display() / ".BULLET1.CLR.mosswick-000000"};
  for (const auto& name : stale) writeFile(name, "half written");
  // Names of another pattern, and entries that are not regular files, are not the program's.
  const std::filesystem::path others[] = {
      display() / ".BULLET1.BBS.mosswick-toolong1", display() / ".BULLET1.BBS.mosswick-ab.cd",
      display() / "BULLET1.BBS.mosswick-abcdef",    display() / ".OTHER.BBS.mosswick-abcdef",
      display() / ".BULLET1.CLR.mosswick-dir123",   display() / ".BULLET1.CLR.mosswick-fifo12",
      display() / ".BULLET1.CLR.mosswick-link12"};
  // The first four fail the pattern: eight characters at the end, a dot among them, no dot in
  // front, and the name of no output of this run.
  for (int i = 0; i < 4; ++i) writeFile(others[i], "someone else's");
  // The last three names fit the pattern and are spared for their type alone.
  std::filesystem::create_directories(others[4]);
  testing::makeFifo(others[5]);
  std::filesystem::create_symlink(work() / "MOSSWICK.CFG", others[6]);
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const auto& name : others) {
    EXPECT_TRUE(std::filesystem::symlink_status(name).type() !=
                std::filesystem::file_type::not_found)
        << name;
  }
  EXPECT_EQ(config(), valuesFile(" 1 "));
}

// Makes a FIFO, or a character device node with the given numbers, in the test's own drive.
void makeNode(const std::filesystem::path& path, int major = -1, int minor = 0) {
  // A negative major number asks for a FIFO, where the minor counts for nothing.
  if (major < 0) {
    testing::makeFifo(path);
  } else {
    testing::makeCharacterDevice(path, major, minor);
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
    // Emptied for each case, or the FIFO of the first would stop the second run before it came to
    // BULLET1.CLR.
    std::filesystem::remove_all(display());
    std::filesystem::create_directories(display());
    writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
    makeNode(display() / c.name, c.major, c.minor);
    const auto result = runProgramOn(drive.path());
    EXPECT_EQ(result.status, 75);
    EXPECT_EQ(result.output.substr(0, 25), "\r\nPath/File access error ");
    const auto type = std::filesystem::symlink_status(display() / c.name).type();
    EXPECT_EQ(type, c.major < 0 ? std::filesystem::file_type::fifo
                                : std::filesystem::file_type::character);
    // The second case fails only at the colour bulletin, and the configuration is still the old
    // one: it is rewritten after both bulletins.
    EXPECT_EQ(config(), valuesFile("0"));
    EXPECT_FALSE(anyTemporary());
  }
}

// The board's lock is no output name: a bulletin given its name, in any spelling, is error 75,
// and the lock stays the board's, for the next run too.
TEST_F(HostileHostTest, ABulletinNamedAsTheBoardsLockIsRefused) {
  const std::string settings = crlf(
      {"My Board", "C:\\SF\\WORK", "C:\\SF\\WORK", "9600", "BULLET1.BBS", "mosswick.lck", "0"});
  writeFile(work() / "MOSSWICK.CFG", settings);
  for (int run = 0; run < 2; ++run) {
    const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
    EXPECT_EQ(result.status, 75);
    EXPECT_NE(result.output.find("mosswick: C:\\SF\\WORK\\mosswick.lck: that is the name of the "
                                 "board's lock, which no run writes over\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(readFile(work() / "MOSSWICK.LCK"), "");
    EXPECT_EQ(config(), settings);
  }
}

// The backup's name, as every output name, is left as it is where it is a FIFO, a device or a
// socket: the defaults are not made, and the sysop's settings stay.
TEST_F(HostileHostTest, ABackupNameThatIsAFifoOrADeviceIsError75AndLeftAsItIs) {
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK"});
  for (const int major : {-1, 1}) {
    SCOPED_TRACE(major);
    std::filesystem::remove(work() / "MOSSWICK.BAK");
    writeFile(work() / "MOSSWICK.CFG", mine);
    makeNode(work() / "MOSSWICK.BAK", major, 3);
    const auto result = runProgramOn(drive.path());
    EXPECT_EQ(result.status, 75);
    EXPECT_EQ(config(), mine);
    const auto type = std::filesystem::symlink_status(work() / "MOSSWICK.BAK").type();
    EXPECT_EQ(type,
              major < 0 ? std::filesystem::file_type::fifo : std::filesystem::file_type::character);
  }
}

// Saves of the sysop's at natural timing while runs go on, by a rename and in place (the file
// cut and written again, with a moment between, as an editor saving over it does): no save is
// written over; each run either read it and rewrote its values, or left it as it is.
TEST_F(HostileHostTest, SavesOfTheSysopsWhileRunsGoOnAreNeverLost) {
  LogBuilder log;
  log.opening();
  for (long n = 1; n <= 2000; ++n) log.visit(n, "CALLER " + std::to_string(n));
  writeFile(work() / "CALLERS.LOG", log.bytes());
  std::mt19937 draw(12345);
  int lost = 0;
  for (int save = 0; save < 200; ++save) {
    writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
    const std::string name = "Saved " + std::to_string(save);
    const std::string saved =
        crlf({name, "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400", "BULLET1.BBS", "BULLET1.CLR", "0"});
    const pid_t program = startProgramOn(drive.path(), [] {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
    });
    std::this_thread::sleep_for(std::chrono::microseconds(draw() % 20000));
    if (save % 2 == 0) {
      writeFile(work() / "MOSSWICK.NEW", saved);
      std::filesystem::rename(work() / "MOSSWICK.NEW", work() / "MOSSWICK.CFG");
    } else {
      std::ofstream inPlace(work() / "MOSSWICK.CFG", std::ios::binary | std::ios::trunc);
      inPlace.flush();
      std::this_thread::sleep_for(std::chrono::microseconds(draw() % 2000));
      inPlace << saved;
    }
    EXPECT_EQ(waitForProgram(program), 0);
    const bool kept = config().rfind(name + "\r\n", 0) == 0;
    EXPECT_TRUE(kept) << (save % 2 == 0 ? "renamed: " : "in place: ") << config();
    lost += !kept;
  }
  EXPECT_EQ(lost, 0);
}

// A save in place that takes its time (the file cut, and its bytes a second later, all at once
// or in two parts), met by a run in between: the run waits while the saving program holds the
// file, and the save is kept whole.
TEST_F(HostileHostTest, ASaveInPlaceThatTakesItsTimeIsKept) {
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  const std::string saved = crlf(
      {"Sysop Save", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400", "BULLET1.BBS", "BULLET1.CLR", "0"});
  for (const size_t firstPart : {size_t{0}, size_t{20}}) {
    SCOPED_TRACE(firstPart);
    writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
    // Held by this process alone: the program, started meanwhile, must not inherit it.
    const int inPlace = ::open((work() / "MOSSWICK.CFG").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(inPlace, 0);
    std::thread saving([&] {
      ASSERT_EQ(::write(inPlace, saved.data(), firstPart), static_cast<ssize_t>(firstPart));
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const size_t rest = saved.size() - firstPart;
      ASSERT_EQ(::write(inPlace, saved.data() + firstPart, rest), static_cast<ssize_t>(rest));
      ::close(inPlace);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto result = runProgramOn(drive.path(), "2>/dev/null");
    saving.join();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(config().rfind("Sysop Save\r\n", 0), 0u) << config();
    EXPECT_NE(readFile(work() / "MOSSWICK.BAK"), saved);
    std::filesystem::remove(work() / "MOSSWICK.BAK");
  }
}

// Two boards whose display folders are one: each run's sweep of stale temporaries leaves the
// other board's live one alone, and every run of both ends well.
TEST_F(HostileHostTest, TwoBoardsSharingADisplayFolderNeverFailEachOther) {
  const TemporaryDirectory other;
  const TemporaryDirectory shared;
  ASSERT_EQ(::chmod(shared.path().c_str(), 0755), 0);
  std::filesystem::create_directories(other.path() / "SF/WORK");
  for (const auto& board : {drive.path(), other.path()}) {
    std::filesystem::remove_all(board / "SF/DISPLAY");
    std::filesystem::create_directory_symlink(shared.path(), board / "SF/DISPLAY");
  }
  LogBuilder log;
  log.opening();
  for (long n = 1; n <= 3000; ++n) log.visit(n, "CALLER " + std::to_string(n));
  writeFile(work() / "CALLERS.LOG", log.bytes());
  writeFile(other.path() / "SF/WORK/CALLERS.LOG", log.bytes());
  int failed = 0;
  for (int pair = 0; pair < 100; ++pair) {
    const pid_t first = startProgramOn(drive.path());
    const pid_t second = startProgramOn(other.path());
    failed += waitForProgram(first) != 0;
    failed += waitForProgram(second) != 0;
  }
  EXPECT_EQ(failed, 0);
}

TEST_F(HostileHostTest, AnInputThatIsNotARegularFileIsTreatedAsOneThatCannotBeOpened) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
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
  // A configuration that links to a zero device reads as a missing one; the link is kept as
  // the backup, as it is, and the defaults are a new file.
  TemporaryDirectory elsewhere;
  makeNode(elsewhere.path() / "zero", 1, 5);
  std::filesystem::remove(work() / "MOSSWICK.CFG");
  std::filesystem::create_symlink(elsewhere.path() / "zero", work() / "MOSSWICK.CFG");
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(config(), valuesFile(" 1 "));
  // The link itself was moved aside; copying through it would never have come to an end.
  EXPECT_EQ(std::filesystem::read_symlink(work() / "MOSSWICK.BAK"), elsewhere.path() / "zero");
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
    writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
    const pid_t program = startProgramOn(drive.path(), [&] {
      // The limit and an ignored signal are kept across fork and exec, so they are set here, in
      // the child; in the test itself they would hold for its own files too.
      const rlimit oneBlock{1024, 1024};
      ::setrlimit(RLIMIT_FSIZE, &oneBlock);
      // Past the limit a write raises SIGXFSZ, which by default ends the process; when it is
      // ignored, the write fails with EFBIG instead. Both ways have to end in error 61.
      if (c.sizeSignalIgnored) ::signal(SIGXFSZ, SIG_IGN);
      if (c.closedOutput) {
        // With the reading end closed, a write to the output raises SIGPIPE or fails, so the
        // report cannot be delivered; the status must still be 61.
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

TEST_F(HostileHostTest, ARunWaitsWhileAnotherHoldsTheBoardAndThenRunsNormally) {
  BoardLock other(work());
  const pid_t program = startProgramOn(drive.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(::waitpid(program, &status, WNOHANG), 0) << "the run did not wait";
  EXPECT_FALSE(std::filesystem::exists(work() / "MOSSWICK.CFG"));
  other.release();
  EXPECT_EQ(waitForProgram(program), 0);
  EXPECT_EQ(config(), valuesFile(" 1 "));
}

// Whoever may read the work folder may lock it: a run waits for it at most its longest, then
// ends with error 70, the line naming the folder, and touches nothing.
TEST_F(HostileHostTest, ABoardHeldLongerThanARunWaitsIsError70) {
  BoardLock other(work());
  const int folder = ::open(work().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  try {
    const RunLock turn(folder, "C:\\SF\\WORK (/bbs/SF/WORK)", std::chrono::milliseconds(200));
    ADD_FAILURE() << "the run did not give up";
  } catch (const NumberedError& error) {
    EXPECT_EQ(error.code(), kPermissionDenied);
    EXPECT_EQ(error.detail(),
              "C:\\SF\\WORK (/bbs/SF/WORK): another program has held the board's lock on this "
              "folder for 1 s; the run waits no longer, and nothing was touched");
  }
  ::close(folder);
}

TEST_F(HostileHostTest, OverlappingRunsKeepTheUsersConfigurationAndWholeBulletins) {
  LogBuilder log;
  log.opening().visit(1, "ALICE").visit(2, "BOB");
  writeFile(work() / "CALLERS.LOG", log.bytes());
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  const std::string plainAfter = plain();
  const std::string colourAfter = colour();
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY"});
  for (int pair = 0; pair < 40; ++pair) {
    SCOPED_TRACE(pair);
    writeFile(work() / "MOSSWICK.CFG", pair % 2 ? mine : valuesFile("0"));
    std::filesystem::remove(work() / "MOSSWICK.BAK");
    const pid_t first = startProgramOn(drive.path());
    const pid_t second = startProgramOn(drive.path());
    EXPECT_EQ(waitForProgram(first), 0);
    EXPECT_EQ(waitForProgram(second), 0);
    // Visits 1 and 2 give 3 here, and runs without a log give 1: the value does not grow with the
    // number of runs, so two runs leave the same as one.
    EXPECT_EQ(config(), valuesFile(" 3 "));
    // The second run of an odd round finds what the first one wrote, and must not put that over
    // the user's text in the backup.
    EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), pair % 2 ? mine : "");
    EXPECT_EQ(plain(), plainAfter);
    EXPECT_EQ(colour(), colourAfter);
  }
}

// The board's files before a run on a nearly full disk.
struct BoardFiles {
  // Has no default, so a list of one text, as in {mine}, sets the configuration and keeps the old
  // texts for the rest; an empty text in a list asks for an empty file.
  std::string config;
  std::string backup = "old backup\r\n";
  std::string plain = "old plain\r\n";
  std::string colour = "old colour\r\n";
};

// Fills a tmpfs up to the given number of free pages.
void leaveFreePages(const std::filesystem::path& onDisk, unsigned long pages) {
  // The filler takes the free blocks less those to leave: with 100 free, 1 to leave and blocks of
  // 4,096 bytes it is 99 * 4,096 = 405,504 bytes. The counts are unsigned, so the second check
  // also keeps the subtraction from wrapping to a huge size.
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(onDisk.c_str(), &disk), 0);
  ASSERT_GE(disk.f_bavail, pages);
  writeFile(onDisk / "filler", std::string((disk.f_bavail - pages) * disk.f_bsize, 'f'));
}

TEST_F(HostileHostTest, AFullDiskAtEachOutputLeavesTheEarlierFilesWholeAndNoTemporary) {
  TemporaryDirectory tmpfsDrive;
  ScratchMount disk(tmpfsDrive.path() / "SF");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK"});
  LogBuilder log;
  log.opening().visit(1, "ALICE");
  // On a disk that is not full: the files a whole run leaves.
  writeFile(work() / "CALLERS.LOG", log.bytes());
  writeFile(work() / "MOSSWICK.CFG", mine);
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  const BoardFiles after{config(), readFile(work() / "MOSSWICK.BAK"), plain(), colour()};
  // Every output but the failing one replaces a file of the same size in pages, or one page
  // more than it takes (the defaults: the configuration they replace becomes the backup, which
  // frees the old backup's page); the one before the failing one then takes the last free page.
  struct Case {
    const char* failing;
    unsigned long freePages;
    BoardFiles before;
    BoardFiles left;
  };
  const BoardFiles old{mine};
  const std::string defaults = testing::defaultsFile();
  // In "plain", the defaults take the one free page and the empty backup they displace gives none
  // back, so the plain bulletin finds the disk full. In "colour", the old backup does give its
  // page back, and the plain bulletin takes it in place of an empty file, which frees nothing for
  // the colour one.
  const Case cases[] = {
      {"defaults", 0, old, old},
      {"plain", 1, {mine, ""}, {defaults, mine}},
      {"colour", 1, {mine, old.backup, ""}, {defaults, mine, after.plain}},
      {"rewrite",
       1,
       {mine, old.backup, old.plain, ""},
       {defaults, mine, after.plain, after.colour}},
  };
  const auto sf = tmpfsDrive.path() / "SF";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // Only the contents go, with the filler of the case before; SF itself is the mount point and
    // must stay.
    for (const auto& entry : std::filesystem::directory_iterator(sf)) {
      std::filesystem::remove_all(entry.path());
    }
    writeFile(sf / "WORK/CALLERS.LOG", log.bytes());
    writeFile(sf / "WORK/MOSSWICK.CFG", c.before.config);
    writeFile(sf / "WORK/MOSSWICK.BAK", c.before.backup);
    writeFile(sf / "DISPLAY/BULLET1.BBS", c.before.plain);
    writeFile(sf / "DISPLAY/BULLET1.CLR", c.before.colour);
    // Last before the run, since the files above take pages too.
    leaveFreePages(sf, c.freePages);
    const auto result = runProgramOn(tmpfsDrive.path());
    EXPECT_EQ(result.status, 61);
    EXPECT_NE(result.output.find("Disk full in line"), std::string::npos);
    EXPECT_EQ(readFile(sf / "WORK/MOSSWICK.CFG"), c.left.config);
    EXPECT_EQ(readFile(sf / "WORK/MOSSWICK.BAK"), c.left.backup);
    EXPECT_EQ(readFile(sf / "DISPLAY/BULLET1.BBS"), c.left.plain);
    EXPECT_EQ(readFile(sf / "DISPLAY/BULLET1.CLR"), c.left.colour);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sf)) {
      EXPECT_EQ(entry.path().filename().string().find(".mosswick-"), std::string::npos);
    }
  }
}

TEST_F(HostileHostTest, SignalsAtRandomMomentsLeaveNoTemporaryAndNoHalfWrittenFile) {
  LogBuilder log;
  log.opening();
  // A log this long makes the run last long enough for signals to fall at different steps; the
  // names repeat after 977 callers.
  for (long n = 1; n <= 150'000; ++n) log.visit(n, "CALLER " + std::to_string(n % 977));
  writeFile(work() / "CALLERS.LOG", log.bytes());
  const BoardFiles old{valuesFile("0")};
  auto plantOld = [&] {
    writeFile(work() / "MOSSWICK.CFG", old.config);
    writeFile(display() / "BULLET1.BBS", old.plain);
    writeFile(display() / "BULLET1.CLR", old.colour);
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
    // From 0 to 1.199 of the measured run: 600 waits 0.6 of it, and 1,000 or more falls after the
    // usual end, so some rounds may hit a run that is over.
    const auto wait = runLength * (random() % 1200) / 1000;
    std::this_thread::sleep_for(wait);
    const int signalNumber = signals[random() % 4];
    ::kill(program, signalNumber);
    // A child that has ended keeps its process number until it is waited for, so the signal above
    // cannot reach another process.
    const int status = waitForProgram(program);
    if (status != 0) {
      EXPECT_EQ(status, 128 + signalNumber);
      ++ended;
    }
    // Each file is compared by itself, because they are replaced one after another and a signal
    // between two leaves new and old side by side.
    EXPECT_TRUE(config() == old.config || config() == after.config);
    EXPECT_TRUE(plain() == old.plain || plain() == after.plain);
    EXPECT_TRUE(colour() == old.colour || colour() == after.colour);
    EXPECT_FALSE(anyTemporary());
  }
  // With too few runs cut short, the checks above would have seen little but whole runs.
  EXPECT_GT(ended, 5);
}

}  // namespace
}  // namespace mosswick
