#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>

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
using testing::readFile;
using testing::runProgramOn;
using testing::startProgramOn;
using testing::TemporaryDirectory;
using testing::valuesFile;
using testing::waitForProgram;
using testing::writeFile;

// A user the system does not know, who owns the board's drive; the tests run as root.
constexpr uid_t kBoardUser = 54321;
// Such a user has the group of its own number, as a private group is.
constexpr gid_t kBoardGroup = kBoardUser;

// What root keeps beside a board: its own folder and files, as they are before a run.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    contents[entry.path().string()] = entry.is_regular_file() ? readFile(entry.path()) : "";
  }
  return contents;
}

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

// A work folder that its user may not write: without the lock an earlier run left there the run
// cannot take its turn and is refused, nothing made; with it, a file the board's user may write
// there cannot be replaced, since the new file that takes its place cannot be made, and the line
// says that the folder is why.
TEST_F(RunAsRootTest, AWritableFileInAFolderItsUserMayNotWriteNamesTheFolder) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  giveDriveToTheBoard();
  ASSERT_EQ(::chmod(work().c_str(), 0555), 0);
  auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 70);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\WORK (" + work().string() +
                               "): the board's lock MOSSWICK.LCK cannot be taken: the folder "
                               "may not be written, where it is made (permission denied); no run "
                               "goes on without it, and nothing was touched\n");
  EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.BBS"));
  ASSERT_EQ(::chmod(work().c_str(), 0755), 0);
  writeFile(work() / "MOSSWICK.LCK", "");
  ASSERT_EQ(::chmod((work() / "MOSSWICK.LCK").c_str(), 0600), 0);
  giveDriveToTheBoard();
  ASSERT_EQ(::chmod(work().c_str(), 0555), 0);
  result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  ASSERT_EQ(::chmod(work().c_str(), 0755), 0);
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG (" +
                               (work() / "MOSSWICK.CFG").string() +
                               "): its folder may not be written, where the new file is made: it "
                               "is read-only (mode 0555); chmod u+w it\n");
  EXPECT_EQ(config(), valuesFile("0"));
}

// A forgotten drive mapping (drive C: the emulator's default folder, which is not there) ends
// with the same status and line whether root or a user runs it.
TEST_F(RunAsRootTest, AForgottenDriveMappingEndsAlikeForRootAndForAUser) {
  const TemporaryDirectory bin;
  const std::filesystem::path program = bin.path() / "mosswick";
  std::filesystem::copy_file(MOSSWICK_BINARY, program);
  ASSERT_EQ(::chmod(bin.path().c_str(), 0755), 0);
  const auto runAs = [&](const std::string& user) {
    const std::string command = "cd / && env -u MOSSWICK_DRIVE_C HOME=" + rootsOwn.path().string() +
                                "/nobody " + user + " '" + program.string() +
                                "' </dev/null 2>&1 >/dev/null; echo status=$?";
    testing::ProgramResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) {
      result.output.append(block, got);
    }
    ::pclose(pipe);
    return result.output;
  };
  const std::string asRoot = runAs("");
  EXPECT_NE(asRoot.find("status=76"), std::string::npos) << asRoot;
  EXPECT_NE(asRoot.find("set MOSSWICK_DRIVE_C"), std::string::npos) << asRoot;
  if (::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
  EXPECT_EQ(runAs("setpriv --reuid=" + std::to_string(kBoardUser) +
                  " --regid=" + std::to_string(kBoardGroup) + " --clear-groups"),
            asRoot);
}

// A file the board's user may not write, in a board that root runs as that user, is refused with
// the remedy: another user's display folder wants to be the board user's; the bulletin is left
// as it is.
TEST_F(RunAsRootTest, AFolderOfAnotherUsersInTheBoardIsNamedWithItsRemedy) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  giveDriveToTheBoard();
  ASSERT_EQ(::chown(display().c_str(), 0, 0), 0);
  const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\DISPLAY\\BULLET1.BBS (" +
                               (display() / "BULLET1.BBS").string() +
                               "): its folder may not be written, where the new file is made: "
                               "permission denied; it is user root's, and a run as root acts as "
                               "user " +
                               std::to_string(kBoardUser) + ", the board's owner: chown " +
                               std::to_string(kBoardUser) + " it\n");
}

// A bulletin its owner made read-only is refused with the remedy: the line says so, with the
// mode, and how to let the run write it; the bulletin is left as it is.
TEST_F(RunAsRootTest, AReadOnlyBulletinIsNamedWithItsRemedy) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  writeFile(display() / "BULLET1.BBS", "kept");
  giveDriveToTheBoard();
  ASSERT_EQ(::chmod((display() / "BULLET1.BBS").c_str(), 0444), 0);
  const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.output, "mosswick: C:\\SF\\DISPLAY\\BULLET1.BBS (" +
                               (display() / "BULLET1.BBS").string() +
                               "): it is read-only (mode 0444); chmod u+w it\n");
  EXPECT_EQ(readFile(display() / "BULLET1.BBS"), "kept");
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

// A configuration its owner may not read but may write gives way to the defaults and is kept
// whole as the backup; one its owner may not write (mode 0000 or 0400) is error 75 and stays as
// it is, as does an older backup: the run never replaces a file it may not write.
TEST_F(RunAsRootTest, AConfigurationItsOwnerMayNotReadOrWriteIsKept) {
  const std::string mine = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400"});
  const std::string older = crlf({"Older Board"});
  struct Case {
    unsigned mode;
    int status;
    bool bulletins;  // whether the bulletins are written before the run ends
  };
  for (const Case& c : {Case{0200, 0, true}, Case{0000, 75, false}, Case{0400, 75, true}}) {
    for (const bool olderBackup : {false, true}) {
      SCOPED_TRACE(::testing::Message() << std::oct << c.mode << (olderBackup ? " older" : ""));
      std::filesystem::remove(work() / "MOSSWICK.BAK");
      std::filesystem::remove(display() / "BULLET1.BBS");
      if (olderBackup) writeFile(work() / "MOSSWICK.BAK", older);
      writeFile(work() / "MOSSWICK.CFG", c.mode == 0400 ? valuesFile("0") : mine);
      const std::string before = readFile(work() / "MOSSWICK.CFG");
      std::filesystem::permissions(work() / "MOSSWICK.CFG", std::filesystem::perms(c.mode));
      giveDriveToTheBoard();
      EXPECT_EQ(runProgramOn(drive.path(), "2>/dev/null").status, c.status);
      EXPECT_EQ(std::filesystem::exists(display() / "BULLET1.BBS"), c.bulletins);
      if (c.status == 0) {
        const struct stat backup = statOf(work() / "MOSSWICK.BAK");
        EXPECT_EQ(backup.st_mode & 07777, c.mode);
        EXPECT_EQ(backup.st_uid, kBoardUser);
        EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), mine);
        EXPECT_EQ(config(), valuesFile(" 1 "));
      } else {
        EXPECT_EQ(readFile(work() / "MOSSWICK.CFG"), before);
        EXPECT_EQ(statOf(work() / "MOSSWICK.CFG").st_mode & 07777, c.mode);
        EXPECT_EQ(std::filesystem::exists(work() / "MOSSWICK.BAK"), olderBackup);
        if (olderBackup) {
          EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), older);
        }
      }
    }
  }
}

TEST_F(RunAsRootTest, AWorkDirectoryOfRootsThatOthersMayWriteIsRefusedUntouched) {
  struct Case {
    unsigned mode;
    int status;
  };
  for (const Case& c :
       {Case{0777, 70}, Case{0775, 70}, Case{01777, 70}, Case{01775, 70}, Case{0755, 0}}) {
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

// A drive of root's alone without its work folder, or with a file in its place: nobody but root
// can have laid that way, so the run ends as a run of any user does, with "Path not found" at
// the settings it cannot make, and nothing is made.
TEST_F(RunAsRootTest, AMissingWorkFolderOfARootOnlyDriveIsPathNotFound) {
  ASSERT_EQ(::chmod(drive.path().c_str(), 0700), 0);
  for (const bool fileInItsPlace : {false, true}) {
    SCOPED_TRACE(fileInItsPlace ? "a file in its place" : "nothing there");
    std::filesystem::remove_all(work());
    if (fileInItsPlace) writeFile(work(), "not a folder");
    const auto result = runProgramOn(drive.path());
    EXPECT_EQ(result.status, 76);
    EXPECT_EQ(result.output.substr(0, result.output.size() - 11),
              "\r\nPath not found in line No line number in module MOSSWICK at address ");
    EXPECT_EQ(runProgramOn(drive.path(), "2>&1 >/dev/null").output,
              "mosswick: C:\\SF\\WORK\\MOSSWICK.CFG (" + (work() / "MOSSWICK.CFG").string() +
                  "): there is no directory " + work().string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.BBS"));
  }
  EXPECT_EQ(readFile(work()), "not a folder");
}

// Links the board's user planted into a folder of root's that only root may enter, at the drive,
// at SF and at SF\WORK: whatever that folder holds, the run says and does the same, since it
// walks on past the user's link with the user's rights; nothing of root's changes.
TEST_F(RunAsRootTest, APlantedLinkIntoARootOnlyFolderTellsNothingOfWhatItHolds) {
  const auto place = [](const std::filesystem::path& at) {
    std::filesystem::create_directories(at);
    ASSERT_EQ(::chown(at.c_str(), kBoardUser, kBoardGroup), 0);
  };
  const auto plantLink = [&](const std::filesystem::path& at) {
    std::filesystem::create_symlink(rootsOwn.path(), at);
    ASSERT_EQ(::lchown(at.c_str(), kBoardUser, kBoardGroup), 0);
  };
  const TemporaryDirectory boards;
  ASSERT_EQ(::chmod(boards.path().c_str(), 0755), 0);
  const auto driveC = boards.path() / "drive_c";
  const std::function<void()> plants[] = {
      [&] { plantLink(driveC); },
      [&] {
        place(driveC);
        plantLink(driveC / "SF");
      },
      [&] {
        place(driveC / "SF");
        ASSERT_EQ(::chown(driveC.c_str(), kBoardUser, kBoardGroup), 0);
        plantLink(driveC / "SF/WORK");
      },
  };
  const std::pair<const char*, std::function<void()>> holdings[] = {
      {"nothing", [] {}},
      {"SF", [&] { std::filesystem::create_directory(rootsOwn.path() / "SF"); }},
      {"SF/WORK", [&] { std::filesystem::create_directories(rootsOwn.path() / "SF/WORK"); }},
      {"a file Sf", [&] { writeFile(rootsOwn.path() / "Sf", "root's"); }},
      {"SF that anyone may write",
       [&] {
         std::filesystem::create_directories(rootsOwn.path() / "SF/WORK");
         ASSERT_EQ(::chmod((rootsOwn.path() / "SF").c_str(), 0777), 0);
       }},
      {"SF/WORK of a third user's",
       [&] {
         std::filesystem::create_directories(rootsOwn.path() / "SF/WORK");
         ASSERT_EQ(::chown((rootsOwn.path() / "SF").c_str(), kBoardUser + 9, kBoardGroup + 9), 0);
         ASSERT_EQ(::chown((rootsOwn.path() / "SF/WORK").c_str(), kBoardUser + 9, 0), 0);
       }},
  };
  for (size_t at = 0; at < std::size(plants); ++at) {
    std::optional<testing::ProgramResult> first;
    for (const auto& [holds, hold] : holdings) {
      SCOPED_TRACE(::testing::Message() << "link " << at << ", root's folder holds " << holds);
      std::filesystem::remove_all(driveC);
      std::filesystem::remove_all(rootsOwn.path());
      std::filesystem::create_directory(rootsOwn.path());
      hold();
      ASSERT_EQ(::chmod(rootsOwn.path().c_str(), 0700), 0);
      plants[at]();
      const auto rootsBefore = contentsOf(rootsOwn.path());
      const auto result = runProgramOn(driveC, "2>&1");
      EXPECT_EQ(contentsOf(rootsOwn.path()), rootsBefore);
      if (!first) {
        first = result;
        EXPECT_NE(result.status, 0);
        continue;
      }
      EXPECT_EQ(result.status, first->status);
      EXPECT_EQ(result.output, first->output);
    }
  }
}

// A board of a user's is walked with that user's rights from the user's first folder on: a run
// as root that may pass no folder but by its modes (root without its capabilities, as in a
// container or on a root-squashed share) still runs the board the user may run.
TEST_F(RunAsRootTest, AUsersBoardIsWalkedWithTheUsersRightsWhereRootHasNone) {
  giveDriveToTheBoard();
  ASSERT_EQ(::chmod((drive.path() / "SF").c_str(), 0700), 0);
  const pid_t program = startProgramOn(drive.path(), [] {
    if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 ||
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0) {
      ::_exit(126);
    }
  });
  EXPECT_EQ(waitForProgram(program), 0);
  ASSERT_EQ(::chmod((drive.path() / "SF").c_str(), 0755), 0);
  EXPECT_EQ(statOf(work() / "MOSSWICK.CFG").st_uid, kBoardUser);
}

// Boards on which a run as root could act with more than its owner's rights: each is refused
// with error 70 and a line naming the DOS path, the host path and the folder that failed, and
// nothing of root's is read, written or shown, nor are the board's bulletins replaced.
TEST_F(RunAsRootTest, HostileBoardsAreRefusedAndNothingOfRootsIsReadOrShown) {
  const std::string secret = "ROOTS OWN CALLER";
  struct Case {
    const char* board;
    std::function<void()> plant;
    // What the line names: the folder that failed, and why.
    std::function<std::string()> failing;
  };
  // The board reached through the user's drive is another's.
  const auto boardOf = [this](const std::string& owner) {
    return [this, owner] {
      return "the way to the board passes " + drive.path().string() + ", user " +
             std::to_string(kBoardUser) + "'s, and the board is user " + owner + "'s";
    };
  };
  const auto configWith = [](const std::string& work, const std::string& display) {
    return crlf({"My Board", work, display, "9600", "BULLET1.BBS", "BULLET1.CLR", "0"});
  };
  // A display folder that only root and the given group may write, and a drive of a user
  // without a passwd entry whose group is that one: the user's first folder on the way.
  const auto unknownOwnerWithGroup = [&](gid_t group) {
    return [&, group] {
      std::filesystem::create_directory(drive.path() / "GROUP");
      ASSERT_EQ(::chmod((drive.path() / "GROUP").c_str(), 0770), 0);
      writeFile(work() / "MOSSWICK.CFG", configWith("C:\\SF\\WORK", "C:\\GROUP"));
      giveDriveToTheBoard();
      ASSERT_EQ(::chown(drive.path().c_str(), kBoardUser, group), 0);
      ASSERT_EQ(::chown((drive.path() / "GROUP").c_str(), 0, group), 0);
    };
  };
  const auto refusedGroup = [](gid_t group) {
    return [group] {
      return "is not known to the system, and a run as root gives such a user only the group "
             "of its own number, not group " +
             std::to_string(group);
    };
  };
  const Case cases[] = {
      {"the work folder a link of the board's user to a root-only folder",
       [&] {
         std::filesystem::remove_all(work());
         std::filesystem::create_symlink(rootsOwn.path(), work());
         giveDriveToTheBoard();
       },
       boardOf("root")},
      {"a root-owned work folder whose display folder the board's user linked elsewhere",
       [&] {
         std::filesystem::remove_all(display());
         std::filesystem::create_symlink(rootsOwn.path(), display());
         giveDriveToTheBoard();
         ASSERT_EQ(::chown(work().c_str(), 0, 0), 0);
       },
       boardOf("root")},
      {"a root-owned sticky work folder that anyone may write, with a planted configuration",
       [&] {
         std::filesystem::create_symlink(rootsOwn.path(), work() / "evil");
         writeFile(work() / "MOSSWICK.CFG", configWith("C:\\SF\\WORK", "C:\\SF\\WORK\\evil"));
         ASSERT_EQ(::chmod(work().c_str(), 01777), 0);
       },
       [&] { return work().string() + " may be written by users other than root"; }},
      {"a drive of a user the system does not know, whose group is root's",
       unknownOwnerWithGroup(0), refusedGroup(0)},
      {"a drive of a user the system does not know, with a group made by a set-group-ID folder",
       unknownOwnerWithGroup(kBoardUser + 9), refusedGroup(kBoardUser + 9)},
      {"a root-owned configuration linked into a sticky folder where the name was removed",
       [&] {
         std::filesystem::create_directory(drive.path() / "TMP");
         ASSERT_EQ(::chmod((drive.path() / "TMP").c_str(), 01777), 0);
         writeFile(work() / "MOSSWICK.CFG.sysop", configWith("C:\\SF\\WORK", "C:\\SF\\DISPLAY"));
         std::filesystem::create_symlink(drive.path() / "TMP/MOSSWICK.CFG",
                                         work() / "MOSSWICK.CFG");
       },
       [&] {
         return (drive.path() / "TMP").string() + " may be written by users other than root";
       }},
      {"a root-owned board whose log lies in a folder others may write",
       [&] {
         std::filesystem::create_directory(drive.path() / "PUB");
         ASSERT_EQ(::chmod((drive.path() / "PUB").c_str(), 0777), 0);
         std::filesystem::create_symlink(rootsOwn.path() / "CALLERS.LOG",
                                         drive.path() / "PUB/CALLERS.LOG");
         writeFile(work() / "MOSSWICK.CFG", configWith("C:\\PUB", "C:\\SF\\DISPLAY"));
       },
       [&] {
         return "C:\\PUB\\CALLERS.LOG (" + (drive.path() / "PUB/CALLERS.LOG").string() +
                "): " + "a run as root follows only names that nobody but root can change, and " +
                (drive.path() / "PUB").string() + " may be written by users other than its owner";
       }},
      {"the work folder a link of the board's user to another user's folder",
       [&] {
         std::filesystem::create_directory(drive.path() / "VICTIM");
         writeFile(drive.path() / "VICTIM/CALLERS.LOG",
                   LogBuilder().opening().visit(7, "ANOTHER USERS CALLER").bytes());
         std::filesystem::remove_all(work());
         std::filesystem::create_symlink("../VICTIM", work());
         giveDriveToTheBoard();
         ASSERT_EQ(::chown((drive.path() / "VICTIM").c_str(), kBoardUser + 9, kBoardGroup + 9), 0);
       },
       boardOf(std::to_string(kBoardUser + 9))},
      {"a root-owned configuration linked through a user's folder that the user then removed",
       [&] {
         std::filesystem::create_directories(drive.path() / "U/x");
         writeFile(drive.path() / "U/x/MOSSWICK.CFG",
                   configWith("C:\\SF\\WORK", "C:\\SF\\DISPLAY"));
         writeFile(work() / "MOSSWICK.CFG.real", configWith("C:\\SF\\WORK", "C:\\SF\\DISPLAY"));
         std::filesystem::create_symlink(drive.path() / "U/x/MOSSWICK.CFG",
                                         work() / "MOSSWICK.CFG");
         ASSERT_EQ(::chown((drive.path() / "U").c_str(), kBoardUser, kBoardGroup), 0);
         std::filesystem::remove_all(drive.path() / "U/x");
       },
       [this] {
         return (drive.path() / "U").string() + " belongs to user " + std::to_string(kBoardUser);
       }},
      {"a root-owned board whose settings the board's user may write",
       [&] {
         writeFile(work() / "MOSSWICK.CFG", configWith("C:\\SF\\WORK", "C:\\SF\\DISPLAY"));
         ASSERT_EQ(::chown((work() / "MOSSWICK.CFG").c_str(), kBoardUser, kBoardGroup), 0);
       },
       [&] {
         return (work() / "MOSSWICK.CFG").string() + " may be written by users other than root";
       }},
      {"a root-owned board whose work folder lies in a sticky folder where a third user made "
       "another spelling of it",
       [&] {
         std::filesystem::rename(work(), drive.path() / "SF/Work");
         std::filesystem::create_directory(work());
         ASSERT_EQ(::chown(work().c_str(), kBoardUser + 9, kBoardGroup + 9), 0);
         ASSERT_EQ(::chmod((drive.path() / "SF").c_str(), 01777), 0);
       },
       [&] { return "has 2 entries that stand for WORK"; }},
      {"a root-owned board whose display folder is a user's",
       [&] {
         writeFile(work() / "MOSSWICK.CFG", configWith("C:\\SF\\WORK", "C:\\SF\\DISPLAY"));
         ASSERT_EQ(::chown(display().c_str(), kBoardUser, kBoardGroup), 0);
       },
       [&] {
         return "C:\\SF\\DISPLAY\\BULLET1.BBS (" + (display() / "BULLET1.BBS").string() +
                "): " + "a run as root follows only names that nobody but root can change, and " +
                display().string() + " belongs to user " + std::to_string(kBoardUser);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    std::filesystem::remove_all(drive.path());
    std::filesystem::create_directories(work());
    std::filesystem::create_directories(display());
    ASSERT_EQ(::chmod(drive.path().c_str(), 0755), 0);
    std::filesystem::remove_all(rootsOwn.path());
    std::filesystem::create_directory(rootsOwn.path());
    rootsFile("CALLERS.LOG", LogBuilder().opening().visit(7, secret).bytes());
    std::filesystem::permissions(rootsOwn.path(), std::filesystem::perms(0700));
    writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
    writeFile(display() / "BULLET1.BBS", "good bulletin");
    c.plant();
    const auto rootsBefore = contentsOf(rootsOwn.path());
    const std::string configBefore =
        std::filesystem::exists(work() / "MOSSWICK.CFG") ? config() : "";
    const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
    EXPECT_EQ(result.status, 70);
    EXPECT_NE(result.output.find("mosswick: C:\\"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.failing()), std::string::npos) << result.output;
    EXPECT_EQ(contentsOf(rootsOwn.path()), rootsBefore);
    EXPECT_FALSE(driveHolds(secret));
    if (!std::filesystem::is_symlink(display())) {
      EXPECT_EQ(readFile(display() / "BULLET1.BBS"), "good bulletin");
      EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.CLR"));
    }
    if (!std::filesystem::is_symlink(work())) {
      EXPECT_EQ(std::filesystem::exists(work() / "MOSSWICK.CFG") ? config() : "", configBefore);
    }
  }
}

// A user the system does not know whose group, of the user's own number, is a group the system
// names for another purpose (as staff or a journal's readers): the run does not give it that
// group, and is refused.
TEST_F(RunAsRootTest, AnUnknownUsersGroupThatTheSystemNamesIsRefused) {
  std::optional<gid_t> named;
  ::setgrent();
  while (const group* entry = ::getgrent()) {
    if (entry->gr_gid != 0 && ::getpwuid(entry->gr_gid) == nullptr) {
      named = entry->gr_gid;
      break;
    }
  }
  ::endgrent();
  if (!named) GTEST_SKIP() << "no group here whose number no user has";
  ASSERT_EQ(::chown(drive.path().c_str(), *named, *named), 0);
  const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 70);
  EXPECT_NE(result.output.find("is the system's group"), std::string::npos) << result.output;
  EXPECT_FALSE(std::filesystem::exists(work() / "MOSSWICK.CFG"));
}

// A lock file that is not the board user's alone is no lock of the board's: it is refused with
// the reason, and nothing is touched.
TEST_F(RunAsRootTest, ALockFileThatIsNotTheBoardUsersAloneIsRefused) {
  const auto lock = work() / "MOSSWICK.LCK";
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "it is not a regular file"},
      {[&] { std::filesystem::create_symlink(rootsOwn.path() / "lock", lock); },
       "it is not a regular file"},
      {[&] {
         writeFile(lock, "");
         ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
         ASSERT_EQ(::chown(lock.c_str(), kBoardUser + 9, kBoardGroup + 9), 0);
       },
       "it belongs to user " + std::to_string(kBoardUser + 9)},
      {[&] {
         writeFile(lock, "");
         ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
         ASSERT_EQ(::chown(lock.c_str(), kBoardUser, kBoardGroup), 0);
       },
       "users other than its owner may open it (mode 0644)"},
  };
  for (const auto& [plant, why] : cases) {
    SCOPED_TRACE(why);
    std::filesystem::remove(lock);
    giveDriveToTheBoard();
    ASSERT_EQ(::chmod(work().c_str(), 01777), 0);
    plant();
    const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
    EXPECT_EQ(result.status, 70);
    EXPECT_NE(result.output.find("the board's lock MOSSWICK.LCK cannot be taken: " + why),
              std::string::npos)
        << result.output;
    EXPECT_FALSE(std::filesystem::exists(work() / "MOSSWICK.CFG"));
  }
}

// A link that another user made in a sticky folder of root's (as /tmp) is that user's to change:
// a drive reached through it is no board of root's.
TEST_F(RunAsRootTest, ADriveReachedThroughAUsersLinkInAStickyFolderIsRefused) {
  ASSERT_EQ(::chmod(drive.path().c_str(), 0755), 0);
  const TemporaryDirectory sticky;
  ASSERT_EQ(::chmod(sticky.path().c_str(), 01777), 0);
  const auto link = sticky.path() / "drive";
  std::filesystem::create_symlink(drive.path(), link);
  ASSERT_EQ(::lchown(link.c_str(), kBoardUser, kBoardGroup), 0);
  const auto result = runProgramOn(link, "2>&1 >/dev/null");
  EXPECT_EQ(result.status, 70);
  EXPECT_NE(result.output.find("the way to the board passes " + link.string() + ", user " +
                               std::to_string(kBoardUser) + "'s, and the board is user root's"),
            std::string::npos)
      << result.output;
  EXPECT_FALSE(std::filesystem::exists(work() / "MOSSWICK.CFG"));
}

// Root's own links are followed where nobody else can change them: a board kept elsewhere.
TEST_F(RunAsRootTest, ARootOwnedBoardFollowsRootsOwnLinks) {
  const TemporaryDirectory elsewhere;
  ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0755), 0);
  writeFile(elsewhere.path() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  std::filesystem::remove_all(work());
  std::filesystem::create_symlink(elsewhere.path(), work());
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(readFile(elsewhere.path() / "MOSSWICK.CFG"), valuesFile(" 2 "));
  EXPECT_NE(plain().find("ALICE"), std::string::npos);
}

// A board user who flips the work folder between a dangling link and its own folder while
// runs go on never gets a file of root's: each run takes the user's rights at the user's drive,
// and meets the folder or its absence as the user would; one that found no folder at its start,
// and so no turn to take, is refused where the folder has come back.
TEST_F(RunAsRootTest, AWorkFolderFlippedWhileRunsGoOnNeverGetsRootsFiles) {
  const auto folder = drive.path() / "SF/REAL";
  std::filesystem::rename(work(), folder);
  std::filesystem::create_symlink("REAL", work());
  giveDriveToTheBoard();
  std::atomic<bool> flipping{true};
  std::thread flipper([&] {
    const auto spare = drive.path() / "SF/flip";
    for (bool dangling = true; flipping; dangling = !dangling) {
      std::filesystem::remove(spare);
      std::filesystem::create_symlink(dangling ? "NOWHERE" : "REAL", spare);
      [[maybe_unused]] const int owned = ::lchown(spare.c_str(), kBoardUser, kBoardGroup);
      std::filesystem::rename(spare, work());
    }
  });
  for (int run = 0; run < 200; ++run) {
    const int status = runProgramOn(drive.path(), "2>/dev/null").status;
    EXPECT_TRUE(status == 0 || status == 70 || status == 76) << status;
  }
  flipping = false;
  flipper.join();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.path())) {
    EXPECT_NE(statOf(entry.path()).st_uid, 0u) << entry.path();
  }
}

// A third user who may read the work folder holds every lock it can take there: the folder
// itself, and not the board's lock file, which it cannot open. The board's runs still take
// their turns, and at once.
TEST_F(RunAsRootTest, AThirdUserCannotHoldTheBoardsRunsBack) {
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  giveDriveToTheBoard();
  ASSERT_EQ(::chmod(drive.path().c_str(), 0755), 0);
  ASSERT_EQ(runProgramOn(drive.path()).status, 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t third = ::fork();
  if (third == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kBoardGroup + 9) != 0 ||
        ::setuid(kBoardUser + 9) != 0) {
      ::_exit(126);
    }
    const int folder = ::open(work().c_str(), O_RDONLY | O_DIRECTORY);
    const char folderHeld = folder >= 0 && ::flock(folder, LOCK_EX) == 0 ? 'y' : 'n';
    const int lock = ::open((work() / "MOSSWICK.LCK").c_str(), O_RDONLY);
    const char lockHeld = lock >= 0 && ::flock(lock, LOCK_EX) == 0 ? 'y' : 'n';
    const char held[] = {folderHeld, lockHeld};
    [[maybe_unused]] const ssize_t told = ::write(ready[1], held, sizeof held);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char held[2] = {};
  EXPECT_EQ(::read(ready[0], held, sizeof held), 2);
  ::close(ready[0]);
  const auto result = runProgramOn(drive.path(), "2>&1 >/dev/null");
  ::kill(third, SIGKILL);
  waitForProgram(third);
  EXPECT_EQ(std::string(held, 2), "yn");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.find("waits for its turn"), std::string::npos) << result.output;
}

// A work folder its owner may pass and write but not list (mode 0300) gets the board's lock as
// any other: a run waits while another run of the board holds it, and runs when it is let go.
TEST_F(RunAsRootTest, AWorkFolderItsOwnerCannotListStillTakesTurns) {
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  giveDriveToTheBoard();
  ASSERT_EQ(::chmod(work().c_str(), 0300), 0);
  const TemporaryDirectory notes;
  const auto notices = notes.path() / "notices";
  testing::BoardLock held(work(), kBoardUser, kBoardGroup);
  const pid_t program = startProgramOn(drive.path(), [&] {
    const int file = ::open(notices.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, STDERR_FILENO);
  });
  for (int tries = 0; tries < 1000 && readFile(notices).empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(readFile(notices).find("this run waits for its turn"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.BBS"));
  held.release();
  EXPECT_EQ(waitForProgram(program), 0);
  ASSERT_EQ(::chmod(work().c_str(), 0755), 0);
  EXPECT_NE(plain().find("ALICE"), std::string::npos);
}

// A run that waits for its turn already has the board user's rights, and its turn is the locked
// folder's: a work folder swapped for another while it waits (whose settings lead into a folder
// of root's) is refused, nothing touched; a root-owned work folder in a folder of the board's
// user is refused at once, before any wait.
TEST_F(RunAsRootTest, AWorkFolderSwappedWhileTheRunWaitsForItsTurnGetsNothingOfRoots) {
  for (const bool rootsWork : {false, true}) {
    SCOPED_TRACE(rootsWork ? "root's work folder" : "the user's work folder");
    std::filesystem::remove_all(drive.path() / "SF");
    std::filesystem::create_directories(work());
    std::filesystem::create_directories(display());
    giveDriveToTheBoard();
    if (rootsWork) {
      ASSERT_EQ(::chown(work().c_str(), 0, 0), 0);
    }
    const auto swapped = drive.path() / "SF/OTHER";
    std::filesystem::create_directory(swapped);
    std::filesystem::create_symlink(rootsOwn.path(), swapped / "evil");
    const std::string swappedSettings = crlf({"My Board", "C:\\SF\\WORK", "C:\\SF\\WORK\\evil",
                                              "9600", "BULLET1.BBS", "BULLET1.CLR", "0"});
    writeFile(swapped / "MOSSWICK.CFG", swappedSettings);
    ASSERT_EQ(::lchown(swapped.c_str(), kBoardUser, kBoardGroup), 0);
    const auto rootsBefore = contentsOf(rootsOwn.path());
    testing::BoardLock held(work(), rootsWork ? 0 : kBoardUser, rootsWork ? 0 : kBoardGroup);
    const pid_t program = startProgramOn(drive.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::filesystem::rename(work(), drive.path() / "SF/GONE");
    std::filesystem::rename(swapped, work());
    held.release();
    EXPECT_EQ(waitForProgram(program), 70);
    EXPECT_EQ(config(), swappedSettings);
    EXPECT_EQ(contentsOf(rootsOwn.path()), rootsBefore);
    EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.BBS"));
  }
}

}  // namespace
}  // namespace mosswick
