// Times the built program on a synthetic callers log, side by side in the same run with
// `wc -l` and `grep -c "off at "` on the same file, and reports its peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log_generator.h"

namespace fs = std::filesystem;

namespace {

struct Measure {
  double seconds;
  long peakKiB;
};

// Runs argv with standard output to a file (grep stops at its first match when it writes to
// /dev/null) and gives its wall time and peak resident memory.
Measure runChild(const std::vector<std::string>& argv, const std::string& driveC) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("MOSSWICK_DRIVE_C", driveC.c_str(), 1);
    FILE* sink = std::fopen((fs::temp_directory_path() / "mosswick-bench-output").c_str(), "w");
    ::dup2(::fileno(sink), STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, usage.ru_maxrss};
}

void writeConfig(const fs::path& work, long resumeNumber) {
  std::ofstream(work / "MOSSWICK.CFG", std::ios::binary)
      << "Bench Board\r\nC:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n9600\r\nBULLET1.BBS\r\nBULLET1.CLR\r\n"
      << resumeNumber << "\r\n";
}

struct Drive {
  fs::path root;
  fs::path log;
  long lastCaller;
};

Drive makeDrive(const fs::path& base, const std::string& name, std::uint64_t bytes) {
  Drive drive{base / name, base / name / "SF/WORK/CALLERS.LOG", 0};
  fs::create_directories(drive.root / "SF/WORK");
  fs::create_directories(drive.root / "SF/DISPLAY");
  drive.lastCaller = mosswick::bench::writeSyntheticLog(drive.log.string(), bytes);
  return drive;
}

// The best of several runs of each command, taken in turns so that all see the same machine.
std::vector<Measure> bestOf(int rounds, const std::vector<std::vector<std::string>>& commands,
                            const std::vector<long>& resumeNumbers, const Drive& drive) {
  std::vector<Measure> best(commands.size(), {1e30, 0});
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < commands.size(); ++i) {
      if (resumeNumbers[i] >= 0) writeConfig(drive.root / "SF/WORK", resumeNumbers[i]);
      const Measure m = runChild(commands[i], drive.root.string());
      best[i].seconds = std::min(best[i].seconds, m.seconds);
      best[i].peakKiB = std::max(best[i].peakKiB, m.peakKiB);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : "build/mosswick";
  const std::uint64_t largeMiB = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
  const fs::path base = fs::temp_directory_path() / "mosswick-bench";
  fs::remove_all(base);
  std::printf("generating logs of 16 MiB and %llu MiB in %s ...\n",
              static_cast<unsigned long long>(largeMiB), base.c_str());
  const Drive small = makeDrive(base, "small", 16ull << 20);
  const Drive large = makeDrive(base, "large", largeMiB << 20);

  const std::string log = large.log.string();
  const std::vector<std::vector<std::string>> commands = {
      {program}, {program}, {"wc", "-l", log}, {"grep", "-c", "off at ", log}};
  const std::vector<long> resume = {0, large.lastCaller - 5, -1, -1};
  const auto times = bestOf(3, commands, resume, large);
  const Measure smallRun = bestOf(1, {{program}}, {0}, small)[0];

  const double grep = times[3].seconds;
  const double wc = times[2].seconds;
  std::printf("\n%-36s %9s %9s %9s %10s\n", "command (large log)", "seconds", "/ grep", "/ wc -l",
              "peak KiB");
  const char* names[] = {"mosswick, full scan", "mosswick, resume near the end", "wc -l",
                         "grep -c \"off at \""};
  for (size_t i = 0; i < times.size(); ++i) {
    std::printf("%-36s %9.3f %9.2f %9.2f %10ld\n", names[i], times[i].seconds,
                times[i].seconds / grep, times[i].seconds / wc, times[i].peakKiB);
  }
  std::printf("\nresume run / full scan: %.2f\n", times[1].seconds / times[0].seconds);
  std::printf("peak memory of mosswick: %ld KiB on 16 MiB, %ld KiB on %llu MiB\n", smallRun.peakKiB,
              times[0].peakKiB, static_cast<unsigned long long>(largeMiB));
  fs::remove_all(base);
  return 0;
}
