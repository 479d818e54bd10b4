#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temporary_directory.h"

namespace mosswick::testing {

// A drive C: of the default board in a temporary directory, with its work and display
// directories, for runs of the built program.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(work());
    std::filesystem::create_directories(display());
  }

  std::filesystem::path work() const { return drive.path() / "SF/WORK"; }
  std::filesystem::path display() const { return drive.path() / "SF/DISPLAY"; }
  std::string config() const { return testing::readFile(work() / "MOSSWICK.CFG"); }
  std::string plain() const { return testing::readFile(display() / "BULLET1.BBS"); }
  std::string colour() const { return testing::readFile(display() / "BULLET1.CLR"); }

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

}  // namespace mosswick::testing
