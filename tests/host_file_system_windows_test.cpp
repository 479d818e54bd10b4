#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "host/dos_path.h"
#include "host/host_file_system.h"
#include "host/replacement_file.h"
#include "host/run_lock.h"
#include "run/run_sequence.h"
#include "support/error_matchers.h"
#include "support/files.h"
#include "support/fixed_clock.h"

namespace mosswick {
namespace {

using testing::readFile;
using testing::writeFile;

// A drive C: in a fresh folder of its own, mapped by an environment of the test's own.
class WindowsHostTest : public ::testing::Test {
 protected:
  WindowsHostTest() {
    std::mt19937 random{std::random_device{}()};
    root = std::filesystem::temp_directory_path() /
           ("mosswick-" + std::to_string(random() % 1000000000));
    std::filesystem::create_directories(root / "SF" / "WORK");
  }
  // The folder goes with its long paths, which need the prefix that lifts the length limit.
  ~WindowsHostTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + root.wstring()), ignored);
  }

  EnvironmentLookup environment(bool mapped = true) {
    return [this, mapped](const std::string& name) -> std::optional<std::string> {
      if (mapped && name == "MOSSWICK_DRIVE_C") return root.string();
      return std::nullopt;
    };
  }

  std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  void commitNewSettings(HostFileSystem& disk) {
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("new", 3);
    file->commit();
  }

  std::filesystem::path root;
};

TEST_F(WindowsHostTest, RefusalsAreTheNumberedErrors) {
  HostFileSystem disk(environment());
  EXPECT_RAISES(disk.openInput("C:\\SF\\WORK\\MISSING"), kFileNotFound);
  EXPECT_RAISES(disk.openInput("C:\\SF\\NONE\\MISSING"), kPathNotFound);
  EXPECT_RAISES(disk.openInput("C:\\SF\\WORK"), kPathFileAccessError);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\WORK"), kPathFileAccessError);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\NONE\\NEW"), kPathNotFound);
  // A path never climbs above its drive's root, however many "..\" it holds.
  EXPECT_RAISES(disk.openOutput("C:\\..\\OUTSIDE"), kPathNotFound);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\WORK\\..\\..\\..\\OUTSIDE"), kPathNotFound);
  EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "OUTSIDE"));
  writeFile(root / "SF/WORK/LOCKED.BBS", "kept");
  ::SetFileAttributesW((root / "SF/WORK/LOCKED.BBS").wstring().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_RAISES(disk.openOutput("C:\\SF\\WORK\\LOCKED.BBS"), kPathFileAccessError);
  ::SetFileAttributesW((root / "SF/WORK/LOCKED.BBS").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFile(root / "SF/WORK/LOCKED.BBS"), "kept");
}

// Names are matched by the file system, ignoring case; without a mapping a DOS path is the
// Windows path it names.
TEST_F(WindowsHostTest, DosPathsAreWindowsPaths) {
  writeFile(root / "SF/WORK/CALLERS.LOG", "log");
  HostFileSystem mapped(environment());
  char byte = 0;
  EXPECT_EQ(mapped.openInput("c:/sf/work/callers.log")->read(&byte, 1), 1u);
  const std::string native = root.string() + "\\SF\\WORK\\CALLERS.LOG";
  EXPECT_EQ(hostPath(native, environment(false), Operation::kOpenInput), native);
  HostFileSystem unmapped(environment(false));
  EXPECT_EQ(unmapped.openInput(native)->read(&byte, 1), 1u);
}

TEST_F(WindowsHostTest, OutputReplacesTheTargetAtCommitOnlyAndLeavesNoTemporary) {
  HostFileSystem disk(environment());
  writeFile(root / "SF/WORK/MOSSWICK.CFG", "old");
  {
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("unfinished", 10);
  }
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.CFG"), "old");
  commitNewSettings(disk);
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.CFG"), "new");
  EXPECT_EQ(entries(root / "SF/WORK"), std::vector<std::string>{"MOSSWICK.CFG"});
}

// Another program that holds the target open (the host showing a bulletin) delays the move;
// one that holds it past the retries leaves it whole and the run gets error 70, as a file
// locked by another program.
TEST_F(WindowsHostTest, ATargetHeldOpenIsReplacedWhenItIsLetGo) {
  HostFileSystem disk(environment());
  const std::filesystem::path target = root / "SF/WORK/MOSSWICK.CFG";
  writeFile(target, "old");
  auto hold = [&] {
    return ::CreateFileW(target.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE held = hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread letGo([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(held);
  });
  commitNewSettings(disk);
  letGo.join();
  EXPECT_EQ(readFile(target), "new");

  held = hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_RAISES(commitNewSettings(disk), kPermissionDenied);
  ::CloseHandle(held);
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(entries(root / "SF/WORK"), std::vector<std::string>{"MOSSWICK.CFG"});
}

TEST_F(WindowsHostTest, PathsPastTheOldLengthLimitWork) {
  std::string dosPath = "C:\\SF\\WORK";
  std::filesystem::path folder = std::filesystem::path(L"\\\\?\\" + root.wstring()) / "SF" / "WORK";
  for (int i = 0; i < 8; ++i) {
    const std::string name = "FOLDER" + std::to_string(i) + std::string(30, 'X');
    dosPath += "\\" + name;
    folder /= name;
  }
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  ASSERT_GT(dosPath.size() + root.string().size(), 300u);
  HostFileSystem disk(environment());
  auto file = disk.openOutput(dosPath + "\\BULLET1.BBS");
  file->write("deep", 4);
  file->commit();
  char bytes[8] = {};
  EXPECT_EQ(disk.openInput(dosPath + "\\BULLET1.BBS")->read(bytes, sizeof bytes), 4u);
  EXPECT_EQ(std::string(bytes, 4), "deep");
}

// The sweep of stale temporaries that each new file begins with leaves a temporary that a live
// run writes (another board's, sharing the folder) alone: both are put in place in turn.
TEST_F(WindowsHostTest, ASweepLeavesTheLiveTemporaryOfAnotherRunAlone) {
  HostFileSystem disk(environment());
  auto first = disk.openOutput("C:\\SF\\WORK\\BULLET1.BBS");
  first->write("first", 5);
  auto second = disk.openOutput("C:\\SF\\WORK\\BULLET1.BBS");
  second->write("second", 6);
  first->commit();
  EXPECT_EQ(readFile(root / "SF/WORK/BULLET1.BBS"), "first");
  second->commit();
  EXPECT_EQ(readFile(root / "SF/WORK/BULLET1.BBS"), "second");
}

TEST_F(WindowsHostTest, RunsOfABoardTakeTurns) {
  std::atomic<bool> secondHolds{false};
  std::thread second;
  {
    const RunLock first(root.string(), "C:\\SF\\WORK", kRunLockWait);
    second = std::thread([&] {
      const RunLock lock(root.string(), "C:\\SF\\WORK", kRunLockWait);
      secondHolds = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(secondHolds);
  }
  second.join();
  EXPECT_TRUE(secondHolds);
}

// Nobody holds a run back for ever: one that waited its longest for its turn is error 70, and
// the line names the folder.
TEST_F(WindowsHostTest, ARunThatWaitedItsLongestForItsTurnIsRefused) {
  const RunLock first(root.string(), "C:\\SF\\WORK", kRunLockWait);
  std::string refusal;
  std::thread second([&] {
    try {
      const RunLock lock(root.string(), "C:\\SF\\WORK (D:\\BBS\\SF\\WORK)",
                         std::chrono::milliseconds(300));
    } catch (const NumberedError& error) {
      refusal = std::to_string(error.code()) + " " + error.detail();
    }
  });
  second.join();
  EXPECT_EQ(refusal.substr(0, 32), "70 C:\\SF\\WORK (D:\\BBS\\SF\\WORK): ");
}

// The host may hold the callers log without sharing the reading while it writes a line: the
// run waits a moment for it, as for the outputs, and a log held past that is error 70.
TEST_F(WindowsHostTest, ALogHeldWithoutSharingIsWaitedForThenLocked) {
  HostFileSystem disk(environment());
  const std::filesystem::path log = root / "SF/WORK/CALLERS.LOG";
  writeFile(log, "log");
  auto hold = [&] {
    return ::CreateFileW(log.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE held = hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread letGo([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(held);
  });
  char byte = 0;
  EXPECT_EQ(disk.openInput("C:\\SF\\WORK\\CALLERS.LOG")->read(&byte, 1), 1u);
  letGo.join();
  held = hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    disk.openInput("C:\\SF\\WORK\\CALLERS.LOG");
    ADD_FAILURE() << "a held log was opened";
  } catch (const RunRefusal& refusal) {
    EXPECT_EQ(refusal.error().code(), kPermissionDenied);
  }
  ::CloseHandle(held);
}

// A log or a configuration that another program holds without sharing, past the wait, ends the
// run with error 70, and every file stays as it was: the settings are not taken for missing
// and replaced by the defaults, nor the bulletins by empty rows.
TEST_F(WindowsHostTest, AHeldLogOrConfigurationEndsTheRunWithEveryFileAsItWas) {
  std::filesystem::create_directories(root / "SF/DISPLAY");
  const std::string settings =
      "My Board\r\nC:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n9600\r\nBULLET1.BBS\r\nBULLET1.CLR\r\n0\r\n";
  for (const char* heldName : {"CALLERS.LOG", "MOSSWICK.CFG"}) {
    SCOPED_TRACE(heldName);
    writeFile(root / "SF/WORK/MOSSWICK.CFG", settings);
    writeFile(root / "SF/WORK/CALLERS.LOG", "log");
    writeFile(root / "SF/DISPLAY/BULLET1.BBS", "good plain");
    writeFile(root / "SF/DISPLAY/BULLET1.CLR", "good colour");
    const HANDLE held =
        ::CreateFileW((root / "SF/WORK" / heldName).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                      0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HostFileSystem disk(environment());
    testing::FixedClock clock;
    Platform platform{disk, clock, [](std::string_view) {}};
    EXPECT_EQ(runProgram(platform, ScanRoad::kQuick), kPermissionDenied);
    ::CloseHandle(held);
    EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.CFG"), settings);
    EXPECT_FALSE(std::filesystem::exists(root / "SF/WORK/MOSSWICK.BAK"));
    EXPECT_EQ(readFile(root / "SF/DISPLAY/BULLET1.BBS"), "good plain");
    EXPECT_EQ(readFile(root / "SF/DISPLAY/BULLET1.CLR"), "good colour");
  }
}

// A backup that another program holds, when the replaced file is to go there, is named as
// itself in the refusal, not as the file it is the backup of.
TEST_F(WindowsHostTest, AHeldBackupIsNamedAsItself) {
  writeFile(root / "SF/WORK/MOSSWICK.CFG", "mine");
  writeFile(root / "SF/WORK/MOSSWICK.BAK", "older");
  const HANDLE held =
      ::CreateFileW((root / "SF/WORK/MOSSWICK.BAK").wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HostFileSystem disk(environment());
  auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG", "C:\\SF\\WORK\\MOSSWICK.BAK");
  file->write("defaults", 8);
  std::string refusal;
  try {
    file->commit();
  } catch (const NumberedError& error) {
    refusal = std::to_string(error.code()) + " " + error.detail();
  }
  ::CloseHandle(held);
  EXPECT_EQ(refusal.substr(0, 3), "70 ") << refusal;
  EXPECT_NE(refusal.find("another program holds its backup "), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("MOSSWICK.BAK"), std::string::npos) << refusal;
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.CFG"), "mine");
}

// The backup of a replaced configuration is the file itself, moved aside at commit.
TEST_F(WindowsHostTest, AReplacedFileKeptAsTheBackupIsMovedAsItIs) {
  HostFileSystem disk(environment());
  writeFile(root / "SF/WORK/MOSSWICK.CFG", "mine");
  writeFile(root / "SF/WORK/MOSSWICK.BAK", "older");
  auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG", "C:\\SF\\WORK\\MOSSWICK.BAK");
  file->write("defaults", 8);
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.BAK"), "older");
  file->commit();
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.CFG"), "defaults");
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.BAK"), "mine");
  // An empty file is not worth keeping: it is just replaced, and the backup stays.
  writeFile(root / "SF/WORK/MOSSWICK.CFG", "");
  file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG", "C:\\SF\\WORK\\MOSSWICK.BAK");
  file->write("defaults", 8);
  file->commit();
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.CFG"), "defaults");
  EXPECT_EQ(readFile(root / "SF/WORK/MOSSWICK.BAK"), "mine");
}

TEST_F(WindowsHostTest, TemporariesLeftByAnEndedRunGoBeforeTheTargetIsWritten) {
  const auto work = root / "SF/WORK";
  writeFile(work / "~MOSSWICK.CFG.mosswick-abcdef", "stale");
  writeFile(work / "~MOSSWICK.CFG.mosswick-toolong1", "another's");
  writeFile(work / "~OTHER.CFG.mosswick-abcdef", "another's");
  std::filesystem::create_directories(work / "~MOSSWICK.CFG.mosswick-folder");
  HostFileSystem disk(environment());
  commitNewSettings(disk);
  EXPECT_FALSE(std::filesystem::exists(work / "~MOSSWICK.CFG.mosswick-abcdef"));
  EXPECT_TRUE(std::filesystem::exists(work / "~MOSSWICK.CFG.mosswick-toolong1"));
  EXPECT_TRUE(std::filesystem::exists(work / "~OTHER.CFG.mosswick-abcdef"));
  EXPECT_TRUE(std::filesystem::exists(work / "~MOSSWICK.CFG.mosswick-folder"));
}

// Once the console's handler has begun (Ctrl+C), the unfinished files are gone and nothing is
// made or committed after: the run that goes on waits for the process to end.
TEST_F(WindowsHostTest, AfterTheConsoleHandlerBeganNothingIsMadeOrCommitted) {
  const auto work = root / "SF/WORK";
  writeFile(work / "MOSSWICK.CFG", "old");
  auto interruptedRun = [&] {
    HostFileSystem disk(environment());
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    file->write("new", 3);
    removeUnfinishedReplacements();
    std::thread goingOn([&] {
      file->commit();
      disk.openOutput("C:\\SF\\WORK\\MOSSWICK.BAK");
      std::exit(1);
    });
    goingOn.detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool untouched = readFile(work / "MOSSWICK.CFG") == "old" &&
                           entries(work) == std::vector<std::string>{"MOSSWICK.CFG"};
    std::_Exit(untouched ? 3 : 4);
  };
  EXPECT_EXIT(interruptedRun(), ::testing::ExitedWithCode(3), "");
}

// Another spelling of a folder that no path rule turns into the first: a directory link to it
// where links can be passed through, or else, under Wine, its host path on drive Z:.
std::optional<std::string> anotherSpellingOf(const std::filesystem::path& folder) {
  const auto link = folder.parent_path() / "linked";
  if (::CreateSymbolicLinkW(link.wstring().c_str(), folder.wstring().c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY) != 0 &&
      std::filesystem::is_directory(link / ".")) {
    return link.string();
  }
  using UnixName = char*(__cdecl*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return std::nullopt;
  char* name = unixName(folder.wstring().c_str());
  if (name == nullptr) return std::nullopt;
  std::string spelling = std::string("Z:") + name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  for (char& c : spelling) c = c == '/' ? '\\' : c;
  return spelling;
}

// Runs take turns by the folder itself, however its path is spelt.
TEST_F(WindowsHostTest, RunsTakeTurnsWhateverTheFoldersSpelling) {
  const auto work = root / "SF" / "WORK";
  const std::optional<std::string> other = anotherSpellingOf(work);
  if (!other) GTEST_SKIP() << "no other spelling of a folder here";
  ASSERT_TRUE(std::filesystem::is_directory(*other)) << *other;
  std::atomic<bool> secondHolds{false};
  std::thread second;
  {
    const RunLock first(work.string(), "C:\\SF\\WORK", kRunLockWait);
    second = std::thread([&] {
      const RunLock lock(*other, "C:\\SF\\WORK", kRunLockWait);
      secondHolds = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(secondHolds) << *other;
  }
  second.join();
  EXPECT_TRUE(secondHolds);
}

}  // namespace
}  // namespace mosswick
