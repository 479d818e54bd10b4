// Makes each file operation of a whole run fail in turn, from the first to the run's last,
// and checks after each that every output is whole: its old content or a content that some
// complete run gives, and no file left half-written or open.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "base/error.h"
#include "run/run_sequence.h"
#include "support/config_files.h"
#include "support/fixed_clock.h"
#include "support/log_builder.h"
#include "support/memory_file_system.h"

namespace mosswick {
namespace {

using testing::crlf;
using testing::defaultsFile;
using testing::FixedClock;
using testing::LogBuilder;
using testing::MemoryFileSystem;

constexpr const char* kOutputs[] = {testing::kConfig, testing::kBackup, testing::kPlain,
                                    testing::kColour};

struct Outcome {
  int status = 0;
  std::string output;
  size_t operations = 0;
  std::map<std::string, std::string> files;
  int openOutputs = 0;
};

// The board before the run: the configuration given, old bulletins and an old backup, and a
// log of three visits when withLog.
MemoryFileSystem board(const std::optional<std::string>& config, bool withLog) {
  MemoryFileSystem disk;
  disk.addDirectory("C:\\SF\\WORK");
  disk.addDirectory("C:\\SF\\DISPLAY");
  if (config) disk.setFile(testing::kConfig, *config);
  disk.setFile(testing::kBackup, "old backup\r\n");
  disk.setFile(testing::kPlain, "old plain\r\n");
  disk.setFile(testing::kColour, "old colour\r\n");
  if (withLog) {
    LogBuilder log;
    log.opening().visit(1, "ALICE").visit(2, "BOB").visit(3, "CAROL");
    disk.setFile(testing::kLog, log.bytes());
  }
  return disk;
}

Outcome run(MemoryFileSystem& disk, size_t failing, int error) {
  FixedClock clock;
  Outcome outcome;
  Platform platform{disk, clock, [&](std::string_view bytes) { outcome.output += bytes; }};
  disk.failOperation(failing, error);
  outcome.status = runProgram(platform);
  outcome.operations = disk.operations();
  for (const char* path : kOutputs) outcome.files[path] = disk.file(path).value_or("(none)");
  outcome.openOutputs = disk.openOutputs();
  return outcome;
}

// What a complete run writes: the bulletins and the rewritten configuration.
std::map<std::string, std::string> runOutputs(Outcome outcome) {
  outcome.files.erase(testing::kBackup);
  return outcome.files;
}

// Sweeps the failure over every operation of a run on a board with the user's configuration;
// gives the count of failure points swept.
size_t sweep(const std::string& userConfig) {
  // Every content that a complete run may leave, whichever way the rules route an error: with
  // the user's configuration or the defaults, the log read or ended at its start.
  std::set<std::map<std::string, std::string>> completeRuns;
  std::map<std::string, std::set<std::string>> whole;
  for (const auto& config :
       {std::optional<std::string>(userConfig), std::optional<std::string>()}) {
    for (bool withLog : {true, false}) {
      MemoryFileSystem disk = board(config, withLog);
      const Outcome complete = run(disk, 0, 0);
      EXPECT_EQ(complete.status, 0);
      completeRuns.insert(runOutputs(complete));
      for (const auto& [path, bytes] : complete.files) whole[path].insert(bytes);
    }
  }
  // What stood before the run, the defaults file before its rewrite, and the user's file kept.
  const MemoryFileSystem before = board(userConfig, true);
  for (const char* path : kOutputs) whole[path].insert(before.file(path).value_or("(none)"));
  whole[testing::kConfig].insert(defaultsFile());
  whole[testing::kBackup].insert(userConfig);

  MemoryFileSystem reference = board(userConfig, true);
  const size_t operations = run(reference, 0, 0).operations;
  for (size_t n = 1; n <= operations; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(operations));
    MemoryFileSystem disk = board(userConfig, true);
    const Outcome outcome = run(disk, n, kDeviceIoError);
    EXPECT_GE(outcome.operations, n) << "the failure was never met";
    EXPECT_EQ(outcome.openOutputs, 0);
    for (const auto& [path, bytes] : outcome.files) {
      EXPECT_TRUE(whole[path].count(bytes)) << path << " holds\n" << bytes;
    }
    if (outcome.status == 0) {
      EXPECT_EQ(outcome.output, "");
      EXPECT_TRUE(completeRuns.count(runOutputs(outcome))) << "the outputs of different runs";
    } else {
      EXPECT_EQ(outcome.status, kDeviceIoError);
      EXPECT_EQ(outcome.output.substr(0, 72),
                "\r\nDevice I/O error in line No line number in module MOSSWICK at address ");
    }
  }
  return operations;
}

TEST(FailureSweepTest, EveryFailingOperationOfARunLeavesEveryOutputWhole) {
  const std::string user = crlf(
      {"My Board", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "2400", "BULLET1.BBS", "BULLET1.CLR", "0"});
  const std::string shortFile = crlf({"My Board", "C:\\SF\\WORK"});
  size_t swept = 0;
  for (const std::string& config : {user, shortFile}) {
    SCOPED_TRACE(config);
    swept += sweep(config);
  }
  EXPECT_GT(swept, 40u);
  std::cout << "[ swept    ] " << swept << " failure points\n";
  ::testing::Test::RecordProperty("failurePoints", static_cast<int>(swept));
}

}  // namespace
}  // namespace mosswick
