#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace mosswick::testing {

// What a run of the built program left: its exit status and its standard output.
struct ProgramResult {
  int status = -1;
  std::string output;
};

// Runs the built program with drive C: at the given host directory, standard input empty;
// a run that hangs is killed after a minute and gives status -1.
inline ProgramResult runProgramOn(const std::filesystem::path& driveC,
                                  const std::string& arguments = "") {
  const std::string command = "MOSSWICK_DRIVE_C='" + driveC.string() + "' timeout -s KILL 60 '" +
                              MOSSWICK_BINARY "' " + arguments + " </dev/null";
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

// Starts the built program (or a copy of it) with drive C: at the given host directory,
// standard input and output at /dev/null; the preparation runs in the new process just before
// the program. A run that hangs is ended by SIGALRM after a minute.
inline pid_t startProgramOn(
    const std::filesystem::path& driveC, const std::function<void()>& prepare = [] {},
    const std::string& program = MOSSWICK_BINARY) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::setenv("MOSSWICK_DRIVE_C", driveC.c_str(), 1);
  prepare();
  ::alarm(60);
  ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// The exit status of a started program, or 128 and the number of the signal that ended it.
inline int waitForProgram(pid_t program) {
  int status = 0;
  while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace mosswick::testing
