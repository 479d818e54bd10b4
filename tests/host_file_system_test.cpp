#include "host/host_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "base/channel_table.h"
#include "support/drive_environment.h"
#include "support/error_matchers.h"
#include "support/files.h"
#include "support/scratch_mount.h"
#include "support/special_files.h"
#include "support/temporary_directory.h"

namespace mosswick {
namespace {

using testing::readFile;
using testing::ScratchMount;
using testing::TemporaryDirectory;
using testing::writeFile;

class HostFileSystemTest : public testing::DriveTest {};

TEST_F(HostFileSystemTest, OpeningMapsRefusalsToNumberedErrors) {
  HostFileSystem disk(environment());
  std::filesystem::create_directories(drive.path() / "SF/WORK");
  // A missing last name is file not found, a missing folder on the way is path not found, and a
  // directory where a file is wanted is an access error.
  EXPECT_RAISES(disk.openInput("C:\\SF\\WORK\\MISSING"), kFileNotFound);
  EXPECT_RAISES(disk.openInput("C:\\SF\\NONE\\MISSING"), kPathNotFound);
  EXPECT_RAISES(disk.openInput("C:\\SF\\WORK"), kPathFileAccessError);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\WORK"), kPathFileAccessError);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\NONE\\NEW"), kPathNotFound);
}

TEST_F(HostFileSystemTest, OutputReplacesTheTargetAtCommitAndLeavesNoTemporaryFile) {
  HostFileSystem disk(environment());
  const auto target = drive.path() / "SF/WORK/MOSSWICK.CFG";
  writeFile(target, "old settings");
  {
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("new", 3);
    // The three bytes are written but not committed, so a reader of the target still gets the
    // whole old file.
    EXPECT_EQ(readFile(target), "old settings");
  }
  EXPECT_EQ(readFile(target), "old settings");
  {
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("new", 3);
    file->commit();
  }
  EXPECT_EQ(readFile(target), "new");
  // One entry is the target itself; a second would be a temporary left by the dropped output or by
  // the committed one.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(drive.path() / "SF/WORK")) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(HostFileSystemTest, AReplacedFileKeepsItsPermissions) {
  HostFileSystem disk(environment());
  const auto target = drive.path() / "SF/DISPLAY/BULLET1.BBS";
  writeFile(target, "old");
  // Mode 0640 differs from the 0644 that a usual umask of 022 gives a new file, so a replacement
  // that did not take over the old mode would show.
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read;
  std::filesystem::permissions(target, mode);
  auto file = disk.openOutput("C:\\SF\\DISPLAY\\BULLET1.BBS");
  file->write("new", 3);
  file->commit();
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(std::filesystem::status(target).permissions(), mode);
}

TEST_F(HostFileSystemTest, AnOutputLinkIsReplacedAndWhatItPointsToIsLeftAlone) {
  HostFileSystem disk(environment());
  TemporaryDirectory elsewhere;
  const auto pointedTo = elsewhere.path() / "passwd";
  writeFile(pointedTo, "root:x:0:0\n");
  // This mode is checked again after the commit: the replacement must not change the permissions
  // of the file behind the link either.
  std::filesystem::permissions(pointedTo, std::filesystem::perms::owner_read);
  // Lower case on the host, upper case in the DOS path: the link has to be found whatever its
  // case, or the output would be made beside it.
  const auto name = drive.path() / "SF/DISPLAY/bullet1.bbs";
  std::filesystem::create_directories(name.parent_path());
  std::filesystem::create_symlink(pointedTo, name);
  auto file = disk.openOutput("C:\\SF\\DISPLAY\\BULLET1.BBS");
  file->write("new", 3);
  file->commit();
  EXPECT_FALSE(std::filesystem::is_symlink(name));
  EXPECT_EQ(readFile(name), "new");
  EXPECT_EQ(readFile(pointedTo), "root:x:0:0\n");
  EXPECT_EQ(std::filesystem::status(pointedTo).permissions(), std::filesystem::perms::owner_read);
  // A link that points nowhere is replaced in the same way.
  std::filesystem::remove(name);
  std::filesystem::create_symlink(elsewhere.path() / "none", name);
  auto dangling = disk.openOutput("C:\\SF\\DISPLAY\\BULLET1.BBS");
  dangling->commit();
  // symlink_status looks at the name itself, so a link that was kept fails here, whatever it
  // points to.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name)));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "none"));
}

// Makes a host entry of one of the kinds that are neither a regular file nor a link.
void makeSpecialEntry(const std::string& kind, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  if (kind == "fifo") {
    testing::makeFifo(path);
  } else if (kind == "device") {
    testing::makeCharacterDevice(path, 1, 3);
  } else if (kind == "socket") {
    testing::makeSocket(path);
  } else {
    std::filesystem::create_directories(path);
  }
}

TEST_F(HostFileSystemTest, AnOutputNameThatIsNeitherAFileNorALinkIsRefusedAndLeftAsItIs) {
  HostFileSystem disk(environment());
  for (const std::string kind : {"fifo", "device", "socket", "directory"}) {
    SCOPED_TRACE(kind);
    const auto name = drive.path() / ("SF/" + kind);
    makeSpecialEntry(kind, name);
    const auto before = std::filesystem::symlink_status(name).type();
    EXPECT_RAISES(disk.openOutput("C:\\SF\\" + kind), kPathFileAccessError);
    EXPECT_EQ(std::filesystem::symlink_status(name).type(), before);
  }
  // Four entries are the four made above, so no refused output left a temporary.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path() / "SF"), {}), 4);
}

TEST_F(HostFileSystemTest, AnInputThatIsNotARegularFileIsRefusedAtOnce) {
  HostFileSystem disk(environment());
  for (const std::string kind : {"fifo", "device", "socket", "directory"}) {
    SCOPED_TRACE(kind);
    makeSpecialEntry(kind, drive.path() / ("SF/" + kind));
    std::filesystem::create_symlink(drive.path() / ("SF/" + kind),
                                    drive.path() / ("SF/link-" + kind));
    // A FIFO without a writer would block in open; the alarm turns that into a failure.
    ::alarm(10);
    EXPECT_RAISES(disk.openInput("C:\\SF\\" + kind), kPathFileAccessError);
    // A link gives no way round the rule: the type that counts is that of the entry it leads to.
    EXPECT_RAISES(disk.openInput("C:\\SF\\LINK-" + kind), kPathFileAccessError);
    ::alarm(0);
  }
  // A link to a regular file is read through.
  writeFile(drive.path() / "SF/real", "bytes");
  std::filesystem::create_symlink(drive.path() / "SF/real", drive.path() / "SF/link");
  char block[8];
  EXPECT_EQ(disk.openInput("C:\\SF\\LINK")->read(block, sizeof block), 5u);
}

TEST_F(HostFileSystemTest, ReadsLargeFilesThroughAChannel) {
  HostFileSystem disk(environment());
  std::string bytes;
  // Numbers of one to five digits make items of differing length, 228,890 bytes in all, so a byte
  // lost or read twice between blocks would spoil an item.
  for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  writeFile(drive.path() / "LOG", bytes);
  ChannelTable channels(disk);
  channels.openInput("C:\\LOG", 1);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(channels.readTextItem(1), "line " + std::to_string(i));
  EXPECT_RAISES(channels.readTextItem(1), kInputPastEndOfFile);
}

// Any change of a file while it is read is told: one rewritten in place over what was read (as
// `cat new > CALLERS.LOG` does), shorter or longer, or saved anew in its place, from one that was
// only appended to, as the host appends while it logs; a file cut to nothing and written back a
// moment later is waited for and found whole.
TEST_F(HostFileSystemTest, AFileChangedWhileReadIsToldHowItChanged) {
  HostFileSystem disk(environment());
  const auto path = drive.path() / "LOG";
  const std::string old = std::string(100000, 'a') + std::string(100000, 'b');
  const auto rewriteInPlace = [&](const std::string& now) {
    std::ofstream again(path, std::ios::binary | std::ios::trunc);
    again << now;
  };
  const struct {
    const char* name;
    std::function<void()> change;
    ReadChange told;
  } cases[] = {
      {"left alone", [] {}, ReadChange::kNone},
      {"appended to", [&] { rewriteInPlace(old + "more lines"); }, ReadChange::kAppended},
      {"written again as it was", [&] { rewriteInPlace(old); }, ReadChange::kAppended},
      {"cut short", [&] { rewriteInPlace(old.substr(0, 5000)); }, ReadChange::kRewritten},
      {"written again, longer", [&] { rewriteInPlace(std::string(300000, 'c')); },
       ReadChange::kRewritten},
      {"written again with the same start, longer",
       [&] { rewriteInPlace(old.substr(0, 1000) + std::string(300000, 'c')); },
       ReadChange::kRewritten},
      {"saved anew in its place, as it was",
       [&] {
         writeFile(drive.path() / "LOG.new", old);
         std::filesystem::rename(drive.path() / "LOG.new", path);
       },
       ReadChange::kRewritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, old);
    const auto file = disk.openInput("C:\\LOG");
    std::string block(65536, '\0');
    size_t read = 0;
    while (read < 150000) read += file->read(block.data(), block.size());
    // Past the tick of the file system's clock, so that a change shows in the time too.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change();
    EXPECT_EQ(file->changedWhileRead(), c.told);
  }
  // Cut to nothing and written back whole a moment later, as an editor that saves in place may.
  writeFile(path, old);
  const auto file = disk.openInput("C:\\LOG");
  std::string block(65536, '\0');
  for (size_t read = 0; read < 150000;) read += file->read(block.data(), block.size());
  rewriteInPlace("");
  std::thread writesBack([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    rewriteInPlace(old);
  });
  EXPECT_EQ(file->changedWhileRead(), ReadChange::kAppended);
  EXPECT_EQ(std::filesystem::file_size(path), old.size());
  writesBack.join();
  // Read while empty, between the cut of a rewrite and its writing: a host appends to a log it
  // began, it does not begin one while the log is read.
  writeFile(path, "");
  const auto empty = disk.openInput("C:\\LOG");
  char byte = 0;
  EXPECT_EQ(empty->read(&byte, 1), 0u);
  rewriteInPlace("a whole new log");
  EXPECT_EQ(empty->changedWhileRead(), ReadChange::kRewritten);
}

// The sweep of stale temporaries that each new file begins with leaves a temporary that a live
// run writes (another board's, sharing the folder) alone: both are put in place in turn.
TEST_F(HostFileSystemTest, ASweepLeavesTheLiveTemporaryOfAnotherRunAlone) {
  HostFileSystem disk(environment());
  std::filesystem::create_directories(drive.path() / "SF/DISPLAY");
  auto first = disk.openOutput("C:\\SF\\DISPLAY\\BULLET1.BBS");
  first->write("first", 5);
  auto second = disk.openOutput("C:\\SF\\DISPLAY\\BULLET1.BBS");
  second->write("second", 6);
  first->commit();
  EXPECT_EQ(readFile(drive.path() / "SF/DISPLAY/BULLET1.BBS"), "first");
  second->commit();
  EXPECT_EQ(readFile(drive.path() / "SF/DISPLAY/BULLET1.BBS"), "second");
}

TEST_F(HostFileSystemTest, AWriteProtectedDiskIsPermissionDenied) {
  ScratchMount disk(drive.path() / "SF", "size=1m,mode=0755");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  writeFile(drive.path() / "SF/BULLET1.BBS", "old");
  ASSERT_TRUE(disk.makeReadOnly());
  HostFileSystem files(environment());
  EXPECT_RAISES(files.openOutput("C:\\SF\\BULLET1.BBS"), kPermissionDenied);
  EXPECT_RAISES(files.openOutput("C:\\SF\\BULLET1.CLR"), kPermissionDenied);
  EXPECT_EQ(readFile(drive.path() / "SF/BULLET1.BBS"), "old");
}

}  // namespace
}  // namespace mosswick
