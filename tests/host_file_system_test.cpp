#include "base/host_file_system.h"

#include <gtest/gtest.h>

#include <map>

#include "base/channel_table.h"
#include "support/error_matchers.h"
#include "support/temporary_directory.h"

namespace mosswick {
namespace {

using testing::readHostFile;
using testing::TemporaryDirectory;
using testing::writeHostFile;

class HostFileSystemTest : public ::testing::Test {
 protected:
  EnvironmentLookup environment() {
    return [this](const std::string& name) -> std::optional<std::string> {
      const auto found = variables.find(name);
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
  }

  TemporaryDirectory drive;
  std::map<std::string, std::string> variables{{"MOSSWICK_DRIVE_C", drive.path().string()}};
};

TEST_F(HostFileSystemTest, MapsDrivesAndMatchesNamesIgnoringCase) {
  const auto c = drive.path();
  writeHostFile(c / "SF/WORK/CALLERS.LOG", "log");
  writeHostFile(c / "SF/display/bullet1.bbs", "old");
  EXPECT_EQ(hostPath("C:\\SF\\WORK\\CALLERS.LOG", environment()),
            (c / "SF/WORK/CALLERS.LOG").string());
  EXPECT_EQ(hostPath("c:/sf/work/callers.log", environment()),
            (c / "SF/WORK/CALLERS.LOG").string());
  EXPECT_EQ(hostPath("\\SF\\\\WORK\\CALLERS.LOG", environment()),
            (c / "SF/WORK/CALLERS.LOG").string());
  EXPECT_EQ(hostPath("C:\\SF\\DISPLAY\\BULLET1.BBS", environment()),
            (c / "SF/display/bullet1.bbs").string());
  EXPECT_EQ(hostPath("C:\\SF\\DISPLAY\\NEW.CLR", environment()),
            (c / "SF/display/NEW.CLR").string());
  EXPECT_RAISES(hostPath("C:\\SF\\NONE\\X", environment()), kPathNotFound);
  EXPECT_RAISES(hostPath("C:\\SF\\WORK\\CALLERS.LOG\\X", environment()), kPathNotFound);
  EXPECT_RAISES(hostPath("D:\\X", environment()), kDeviceUnavailable);
  variables["MOSSWICK_DRIVE_D"] = (c / "SF").string();
  EXPECT_EQ(hostPath("d:\\work\\callers.log", environment()), (c / "SF/WORK/CALLERS.LOG").string());
}

TEST_F(HostFileSystemTest, DriveCDefaultsToTheEmulatorsDirectory) {
  variables = {{"HOME", drive.path().string()}};
  writeHostFile(drive.path() / ".dosemu/drive_c/SF/WORK/A", "x");
  EXPECT_EQ(hostPath("C:\\SF\\WORK\\A", environment()),
            (drive.path() / ".dosemu/drive_c/SF/WORK/A").string());
}

TEST_F(HostFileSystemTest, TheCaseMatchTakesTheFirstInByteOrder) {
  writeHostFile(drive.path() / "work/b", "lower");
  writeHostFile(drive.path() / "Work/b", "mixed");
  EXPECT_EQ(hostPath("C:\\WORK\\B", environment()), (drive.path() / "Work/b").string());
}

TEST_F(HostFileSystemTest, OpeningMapsRefusalsToNumberedErrors) {
  HostFileSystem disk(environment());
  std::filesystem::create_directories(drive.path() / "SF/WORK");
  EXPECT_RAISES(disk.openInput("C:\\SF\\WORK\\MISSING"), kFileNotFound);
  EXPECT_RAISES(disk.openInput("C:\\SF\\NONE\\MISSING"), kPathNotFound);
  EXPECT_RAISES(disk.openInput("C:\\SF\\WORK"), kPathFileAccessError);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\WORK"), kPathFileAccessError);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\NONE\\NEW"), kPathNotFound);
}

TEST_F(HostFileSystemTest, OutputReplacesTheTargetAtCommitAndLeavesNoTemporaryFile) {
  HostFileSystem disk(environment());
  const auto target = drive.path() / "SF/WORK/MOSSWICK.CFG";
  writeHostFile(target, "old settings");
  {
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("new", 3);
    EXPECT_EQ(readHostFile(target), "old settings");
  }
  EXPECT_EQ(readHostFile(target), "old settings");
  {
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("new", 3);
    file->commit();
  }
  EXPECT_EQ(readHostFile(target), "new");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(drive.path() / "SF/WORK")) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(HostFileSystemTest, AReplacedFileKeepsItsPermissionsAndItsLink) {
  HostFileSystem disk(environment());
  const auto real = drive.path() / "SF/DISPLAY/real.bbs";
  writeHostFile(real, "old");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  std::filesystem::create_symlink(real, drive.path() / "SF/DISPLAY/BULLET1.BBS");
  auto file = disk.openOutput("C:\\SF\\DISPLAY\\BULLET1.BBS");
  file->write("new", 3);
  file->commit();
  EXPECT_TRUE(std::filesystem::is_symlink(drive.path() / "SF/DISPLAY/BULLET1.BBS"));
  EXPECT_EQ(readHostFile(real), "new");
  EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
}

TEST_F(HostFileSystemTest, KeepsABackupOfANonEmptyFileOnly) {
  HostFileSystem disk(environment());
  writeHostFile(drive.path() / "SF/WORK/MOSSWICK.CFG", "");
  disk.keepBackup("C:\\SF\\WORK\\MOSSWICK.CFG", "C:\\SF\\WORK\\MOSSWICK.BAK");
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "SF/WORK/MOSSWICK.BAK"));
  writeHostFile(drive.path() / "SF/WORK/MOSSWICK.CFG", "mine\r\n");
  disk.keepBackup("C:\\SF\\WORK\\MOSSWICK.CFG", "C:\\SF\\WORK\\MOSSWICK.BAK");
  EXPECT_EQ(readHostFile(drive.path() / "SF/WORK/MOSSWICK.BAK"), "mine\r\n");
}

TEST_F(HostFileSystemTest, ReadsLargeFilesThroughAChannel) {
  HostFileSystem disk(environment());
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  writeHostFile(drive.path() / "LOG", bytes);
  ChannelTable channels(disk);
  channels.openInput("C:\\LOG", 1);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(channels.readTextItem(1), "line " + std::to_string(i));
  EXPECT_RAISES(channels.readTextItem(1), kInputPastEndOfFile);
}

}  // namespace
}  // namespace mosswick

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mosswick {
namespace {

TEST_F(HostFileSystemTest, ASignalThatEndsTheProgramLeavesNoTemporaryFile) {
  std::filesystem::create_directories(drive.path() / "SF/WORK");
  const pid_t child = ::fork();
  if (child == 0) {
    HostFileSystem disk(environment());
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("half", 4);
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(std::filesystem::is_empty(drive.path() / "SF/WORK"));
}

}  // namespace
}  // namespace mosswick
