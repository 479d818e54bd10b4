#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace mosswick::testing {

// What a run of the built program left: its exit status and its standard output.
struct ProgramResult {
  int status = -1;
  std::string output;
};

// Runs the built program with drive C: at the given host directory, standard input empty.
inline ProgramResult runProgramOn(const std::filesystem::path& driveC,
                                  const std::string& arguments = "") {
  const std::string command = "MOSSWICK_DRIVE_C='" + driveC.string() + "' '" MOSSWICK_BINARY "' " +
                              arguments + " </dev/null";
  ProgramResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) {
    result.output.append(block, got);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace mosswick::testing
