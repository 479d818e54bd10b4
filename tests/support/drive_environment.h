#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "host/dos_path.h"
#include "support/temporary_directory.h"

namespace mosswick::testing {

// A drive C: in a temporary directory and an environment of the test's own that maps it.
class DriveTest : public ::testing::Test {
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

}  // namespace mosswick::testing
