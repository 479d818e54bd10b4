/*
 * Checks what becomes of output files when a signal ends the process. Each test forks, so that the
 * signal strikes a child while the parent waits and then inspects the exit status or the work
 * directory. The child builds its own HostFileSystem after the fork.
 */
#include "host/signal_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "host/host_file_system.h"
#include "support/drive_environment.h"
#include "support/files.h"

namespace mosswick {
namespace {

using testing::writeFile;

// The signals that end the program, through the host file system that installs the cleanup.
class SignalCleanupTest : public testing::DriveTest {};

TEST_F(SignalCleanupTest, ASignalThatEndsTheProgramLeavesNoTemporaryFile) {
  std::filesystem::create_directories(drive.path() / "SF/WORK");
  const pid_t child = ::fork();
  if (child == 0) {
    HostFileSystem disk(environment());
    auto file = disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    // The output is still open when the signal comes, so neither a temporary file nor MOSSWICK.CFG
    // may remain. Reaching _exit would fail the WIFSIGNALED check.
    file->write("half", 4);
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(std::filesystem::is_empty(drive.path() / "SF/WORK"));
}

TEST_F(SignalCleanupTest, ASignalIgnoredAtStartStaysIgnored) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    // SIGHUP has to be ignored before this constructor runs, because the test is about the
    // disposition it finds.
    HostFileSystem disk(environment());
    ::raise(SIGHUP);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
}

TEST_F(SignalCleanupTest, ASignalAtAnyMomentOfMakingAnOutputLeavesNoTemporaryFile) {
  const auto work = drive.path() / "SF/WORK";
  writeFile(work / "MOSSWICK.CFG", "old");
  // The fixed seed repeats the same series of delays, each from 200 to 2199 microseconds.
  std::mt19937 random(11);
  for (int round = 0; round < 100; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      HostFileSystem disk(environment());
      // The returned file is dropped at once, so the kill can fall in its making or its removal.
      for (;;) disk.openOutput("C:\\SF\\WORK\\MOSSWICK.CFG");
    }
    ::usleep(200 + random() % 2000);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The one entry is the old MOSSWICK.CFG.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(work), {}), 1) << round;
  }
}

}  // namespace
}  // namespace mosswick
