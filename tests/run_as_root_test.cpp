#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/board_owner.h"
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
using testing::readFile;
using testing::runProgramOn;
using testing::startProgramOn;
using testing::TemporaryDirectory;
using testing::valuesFile;
using testing::waitForProgram;
using testing::writeFile;

TEST(BoardRightsTest, RootTakesTheOwnersRightsKeepsItsOwnOrRefuses) {
  struct Case {
    unsigned runUser;
    unsigned owner;
    unsigned mode;
    BoardRights rights;
  };
  const Case cases[] = {
      {1000, 1000, 0755, BoardRights::kKeep},    {1000, 0, 0777, BoardRights::kKeep},
      {0, 1000, 0755, BoardRights::kTakeOwners}, {0, 1000, 0777, BoardRights::kTakeOwners},
      {0, 0, 0755, BoardRights::kKeep},          {0, 0, 0700, BoardRights::kKeep},
      {0, 0, 0775, BoardRights::kRefuse},        {0, 0, 0757, BoardRights::kRefuse},
      {0, 0, 0777, BoardRights::kRefuse},        {0, 0, 01777, BoardRights::kKeep},
      {0, 0, 01775, BoardRights::kKeep},         {0, 0, 02775, BoardRights::kRefuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.runUser << " " << c.owner << " " << std::oct << c.mode);
    EXPECT_EQ(boardRights(c.runUser, c.owner, c.mode), c.rights);
  }
}

// A user the system does not know, who owns the board's drive; the tests run as root.
constexpr uid_t kBoardUser = 54321;
constexpr gid_t kBoardGroup = 54322;

// Runs of the built program started as root on a board whose drive belongs to a user, with
// things of root's own beside it that the board's user may not read or write.
class RunAsRootTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    ProgramTest::SetUp();
    std::filesystem::permissions(rootsOwn.path(), std::filesystem::perms(0755));
  }

  // Gives the whole drive to the board's user, as a board set up by that user is.
  void giveDriveToTheBoard() {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.path())) {
      ASSERT_EQ(::lchown(entry.path().c_str(), kBoardUser, kBoardGroup), 0);
    }
    ASSERT_EQ(::chown(drive.path().c_str(), kBoardUser, kBoardGroup), 0);
  }

  // A file of root's that nobody else may read or write.
  std::filesystem::path rootsFile(const std::string& name, const std::string& bytes) {
    const auto path = rootsOwn.path() / name;
    writeFile(path, bytes);
    std::filesystem::permissions(path, std::filesystem::perms(0600));
    return path;
  }

  static struct stat statOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
  }

  // Whether any file of the drive holds the bytes (links are not followed).
  bool driveHolds(const std::string& bytes) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.path())) {
      if (entry.is_regular_file() && !entry.is_symlink() &&
          readFile(entry.path()).find(bytes) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  TemporaryDirectory rootsOwn;
};

TEST_F(RunAsRootTest, TheFilesARunMakesBelongToTheBoardAndItsUserCanRunNext) {
  LogBuilder log;
  log.opening().visit(1, "ALICE");
  writeFile(work() / "CALLERS.LOG", log.bytes());
  giveDriveToTheBoard();
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  for (const auto& made :
       {work() / "MOSSWICK.CFG", display() / "BULLET1.BBS", display() / "BULLET1.CLR"}) {
    SCOPED_TRACE(made.string());
    EXPECT_EQ(statOf(made).st_uid, kBoardUser);
    EXPECT_EQ(statOf(made).st_gid, kBoardGroup);
  }
  // The nightly event then runs as the board's user, from a copy of the program that user may
  // reach: the build tree may lie in a directory only root enters.
  const TemporaryDirectory bin;
  const std::filesystem::path program = bin.path() / "mosswick";
  std::filesystem::copy_file(MOSSWICK_BINARY, program);
  ASSERT_EQ(::chmod(bin.path().c_str(), 0755), 0);
  const pid_t asTheBoard = startProgramOn(
      drive.path(),
      [] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kBoardGroup) != 0 ||
            ::setuid(kBoardUser) != 0) {
          ::_exit(126);
        }
      },
      program.string());
  EXPECT_EQ(waitForProgram(asTheBoard), 0);
  EXPECT_EQ(config(), valuesFile(" 2 "));
}

TEST_F(RunAsRootTest, TheRightsOfAUserTheSystemKnowsAreTakenWithTheUsersGroup) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  ASSERT_EQ(::chown(drive.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  for (const auto& directory : {drive.path() / "SF", work(), display()}) {
    ASSERT_EQ(::chown(directory.c_str(), nobody->pw_uid, kBoardGroup), 0);
  }
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(statOf(work() / "MOSSWICK.CFG").st_uid, nobody->pw_uid);
  EXPECT_EQ(statOf(work() / "MOSSWICK.CFG").st_gid, nobody->pw_gid);
}

TEST_F(RunAsRootTest, ALinkToARootOnlyDirectoryAsTheDisplayDirectoryIsRefused) {
  const auto rootsBulletin = rootsFile("BULLET1.BBS", "root's own file");
  std::filesystem::create_symlink(rootsOwn.path(), work() / "evil");
  writeFile(work() / "MOSSWICK.CFG", crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\WORK\\evil", "9600",
                                           "BULLET1.BBS", "BULLET1.CLR", "0"}));
  std::filesystem::permissions(rootsOwn.path(), std::filesystem::perms(0700));
  giveDriveToTheBoard();
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(readFile(rootsBulletin), "root's own file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rootsOwn.path()), {}), 1);
}

TEST_F(RunAsRootTest, AConfigurationLinkedToARootOnlyFileIsNeitherCopiedNorShown) {
  const std::string secret = "SECRET OF ROOT";
  for (const std::string& bytes :
       {crlf({secret}), crlf({secret, "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
                              "BULLET1.CLR", "0"})}) {
    SCOPED_TRACE(bytes.size());
    const auto rootsSettings = rootsFile("settings", bytes);
    std::filesystem::remove(work() / "MOSSWICK.CFG");
    std::filesystem::remove(work() / "MOSSWICK.BAK");
    std::filesystem::create_symlink(rootsSettings, work() / "MOSSWICK.CFG");
    giveDriveToTheBoard();
    EXPECT_EQ(runProgramOn(drive.path()).status, 0);
    EXPECT_FALSE(driveHolds(secret));
    EXPECT_EQ(std::filesystem::read_symlink(work() / "MOSSWICK.BAK"), rootsSettings);
    EXPECT_EQ(config(), valuesFile(" 1 "));
    EXPECT_EQ(readFile(rootsSettings), bytes);
  }
}

TEST_F(RunAsRootTest, AConfigurationTheBoardMayNotReadIsKeptAsTheBackupWhole) {
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400"});
  writeFile(work() / "MOSSWICK.CFG", mine);
  std::filesystem::permissions(work() / "MOSSWICK.CFG", std::filesystem::perms(0200));
  giveDriveToTheBoard();
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  const struct stat backup = statOf(work() / "MOSSWICK.BAK");
  EXPECT_EQ(backup.st_mode & 07777, 0200u);
  EXPECT_EQ(backup.st_uid, kBoardUser);
  EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), mine);
  EXPECT_EQ(config(), valuesFile(" 1 "));
}

TEST_F(RunAsRootTest, AWorkDirectoryOfRootsThatOthersMayWriteIsRefusedUntouched) {
  struct Case {
    unsigned mode;
    int status;
  };
  for (const Case& c : {Case{0777, 70}, Case{0775, 70}, Case{01777, 0}, Case{0755, 0}}) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.mode);
    std::filesystem::remove(work() / "MOSSWICK.CFG");
    ASSERT_EQ(::chmod(work().c_str(), c.mode), 0);
    const auto result = runProgramOn(drive.path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(std::filesystem::exists(work() / "MOSSWICK.CFG"), c.status == 0);
    EXPECT_EQ(std::filesystem::exists(display() / "BULLET1.BBS"), c.status == 0);
    if (c.status != 0) {
      EXPECT_EQ(result.output.substr(0, 19), "\r\nPermission denied");
    }
    std::filesystem::remove(display() / "BULLET1.BBS");
  }
}

}  // namespace
}  // namespace mosswick
