// Times the built program on a synthetic callers log, side by side in the same run with
// `wc -l` and `grep -c "off at "` on the same file, and reports its peak memory and the bytes
// it read. Besides the clean log, the runs take the log with the bytes that the quick scan
// cannot settle planted in it (a NUL, an item that begins with a double quote), and a resume
// whose target the log does not hold; and the program built to read the log item by item, as
// the rules read, shows what the quick scan gains.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "log_generator.h"

namespace fs = std::filesystem;

namespace {

struct Measure {
  double seconds;
  long peakKiB;
  // What the process read, from /proc; 0 where the system does not tell.
  std::uint64_t bytesRead;
};

// The bytes a process that has ended, and is not yet waited for, read.
std::uint64_t bytesReadBy(pid_t process) {
  std::ifstream io("/proc/" + std::to_string(process) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

// A pseudo-terminal whose output is read and dropped while the program draws on it.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    slaveName_ = ::ptsname(master_);
    // Holding the slave open keeps the master readable between runs; closing it ends the drain.
    slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    drain_ = std::thread([this] {
      char block[65536];
      while (::read(master_, block, sizeof block) > 0) {
      }
    });
  }
  ~PseudoTerminal() {
    ::close(slave_);
    drain_.join();
    ::close(master_);
  }
  const std::string& slaveName() const { return slaveName_; }

 private:
  int master_;
  int slave_;
  std::string slaveName_;
  std::thread drain_;
};

// The bench's own scratch directory, made afresh for each run and removed at its end.
fs::path scratch;

// Runs argv with standard output to a file (grep stops at its first match when it writes to
// /dev/null), or to the terminal when one is given, and standard error to a file of its own
// (the program's notices, as a missed skip's, stay out of the table), and gives its wall time
// and peak memory.
Measure runChild(const std::vector<std::string>& argv, const std::string& driveC,
                 const PseudoTerminal* terminal = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("MOSSWICK_DRIVE_C", driveC.c_str(), 1);
    const std::string sinkPath =
        terminal != nullptr ? terminal->slaveName() : (scratch / "output").string();
    const int sink = ::open(sinkPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(sink, STDOUT_FILENO);
    const std::string noticesPath = (scratch / "notices").string();
    const int notices = ::open(noticesPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(notices, STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::_Exit(127);
  }
  siginfo_t ended{};
  ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::uint64_t bytesRead = bytesReadBy(child);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return {seconds, usage.ru_maxrss, bytesRead};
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

// Bytes planted in the log for one run, over bytes of the same length that are put back
// after it: at a line's start, the first line that begins from `share` of the log on.
struct Planted {
  double share = -1;
  std::string bytes;
  // Whether the last byte goes at the line's end instead, before its carriage return.
  bool closesTheLine = false;
};

// One command of the comparison: what to run, the resume number to run it with (none for
// the other tools), whether its output goes to a pseudo-terminal, and what is planted.
struct Command {
  const char* name;
  std::vector<std::string> argv;
  long resumeNumber;
  bool onTerminal;
  Planted planted = {};
};

// Plants the bytes in the log and gives the bytes they stand over, with where they went.
struct Plant {
  std::uint64_t at = 0;
  std::string before;
  std::uint64_t lineEnd = 0;
  char beforeEnd = 0;
};

Plant plant(const fs::path& log, const Planted& planted) {
  Plant done;
  if (planted.share < 0) return done;
  std::fstream file(log, std::ios::binary | std::ios::in | std::ios::out);
  const std::uint64_t size = fs::file_size(log);
  file.seekg(static_cast<std::streamoff>(static_cast<double>(size) * planted.share));
  std::string line;
  std::getline(file, line);  // the rest of the line the share falls in
  done.at = static_cast<std::uint64_t>(file.tellg());
  std::getline(file, line);
  done.lineEnd = done.at + line.size() - 1;  // before its carriage return
  const std::string bytes =
      planted.closesTheLine ? planted.bytes.substr(0, planted.bytes.size() - 1) : planted.bytes;
  done.before = line.substr(0, bytes.size());
  done.beforeEnd = line.empty() ? 0 : line[line.size() - 2];
  file.seekp(static_cast<std::streamoff>(done.at));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (planted.closesTheLine) {
    file.seekp(static_cast<std::streamoff>(done.lineEnd - 1));
    file.put(planted.bytes.back());
  }
  return done;
}

void unplant(const fs::path& log, const Planted& planted, const Plant& done) {
  if (planted.share < 0) return;
  std::fstream file(log, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(done.at));
  file.write(done.before.data(), static_cast<std::streamsize>(done.before.size()));
  if (planted.closesTheLine) {
    file.seekp(static_cast<std::streamoff>(done.lineEnd - 1));
    file.put(done.beforeEnd);
  }
}

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every build of the program, with a layer forced off or reading item by item, must make the
// same bulletins from the same log and configuration as the first command run so.
class BulletinCheck {
 public:
  void check(const Command& command, const Drive& drive) {
    const fs::path display = drive.root / "SF/DISPLAY";
    const std::string made =
        contentsOf(display / "BULLET1.BBS") + '\0' + contentsOf(display / "BULLET1.CLR");
    const std::string key = drive.root.string() + ' ' + std::to_string(command.resumeNumber) + ' ' +
                            std::to_string(command.planted.share) + ' ' + command.planted.bytes;
    const auto [first, isFirst] = made_.try_emplace(key, made);
    if (!isFirst && first->second != made) {
      std::printf("%s: other bulletins than the first run of its log and configuration\n",
                  command.name);
      differed_ = true;
    }
  }
  bool differed() const { return differed_; }

 private:
  std::map<std::string, std::string> made_;
  bool differed_ = false;
};

// The best of several runs of each command, taken in turns so that all see the same machine.
std::vector<Measure> bestOf(int rounds, const std::vector<Command>& commands, const Drive& drive,
                            BulletinCheck& bulletins) {
  std::vector<Measure> best(commands.size(), {1e30, 0, 0});
  PseudoTerminal terminal;
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < commands.size(); ++i) {
      if (commands[i].resumeNumber >= 0) {
        writeConfig(drive.root / "SF/WORK", commands[i].resumeNumber);
      }
      const Plant planted = plant(drive.log, commands[i].planted);
      const Measure m = runChild(commands[i].argv, drive.root.string(),
                                 commands[i].onTerminal ? &terminal : nullptr);
      unplant(drive.log, commands[i].planted, planted);
      if (commands[i].resumeNumber >= 0) bulletins.check(commands[i], drive);
      best[i].seconds = std::min(best[i].seconds, m.seconds);
      best[i].peakKiB = std::max(best[i].peakKiB, m.peakKiB);
      best[i].bytesRead = std::max(best[i].bytesRead, m.bytesRead);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : "build/mosswick";
  // The same program reading item by item, and with each layer of its quick scan forced off,
  // built beside it by the bench's build.
  const auto beside = [&](const char* name) {
    return (fs::path(program).parent_path() / name).string();
  };
  const std::string itemByItem = beside("mosswick_item_by_item");
  const std::string floorProgram = beside("mosswick_floor");
  const std::uint64_t largeMiB = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
  std::string pattern = (fs::temp_directory_path() / "mosswick-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mosswick_scan_bench: no scratch directory");
    return 1;
  }
  scratch = pattern;
  const fs::path base = scratch;
  std::printf("generating logs of 16 MiB and %llu MiB in %s ...\n",
              static_cast<unsigned long long>(largeMiB), base.c_str());
  const Drive small = makeDrive(base, "small", 16ull << 20);
  const Drive large = makeDrive(base, "large", largeMiB << 20);
  // The sizes of a board's log, each run by the program and by its build that reads item by item.
  const std::pair<const char*, std::uint64_t> boardSizes[] = {
      {"64 KiB", 64ull << 10}, {"1 MiB", 1ull << 20}, {"4 MiB", 4ull << 20}};

  const std::string log = large.log.string();
  std::vector<Command> commands = {
      {"mosswick, full scan", {program}, 0, false},
      {"mosswick, resume near the end", {program}, large.lastCaller - 5, false},
      {"mosswick, full scan on a terminal", {program}, 0, true},
      {"mosswick, full scan on one core", {"taskset", "-c", "0", program}, 0, false},
      {"wc -l", {"wc", "-l", log}, -1, false},
      {"grep -c \"off at \"", {"grep", "-c", "off at ", log}, -1, false},
      {"floor: 64 KiB reads, LF and # counted", {floorProgram, log}, -1, false},
      {"mosswick, resume target not in the log", {program}, large.lastCaller + 1000, false},
      {"mosswick, a NUL at 10 %", {program}, 0, false, {0.1, std::string(1, '\0')}},
      {"mosswick, a NUL at 90 %", {program}, 0, false, {0.9, std::string(1, '\0')}},
      {"mosswick, a quoted item at 99 %", {program}, 0, false, {0.99, "\"\"", true}},
      {"mosswick, resume, a NUL at 10 %",
       {program},
       large.lastCaller - 5,
       false,
       {0.1, std::string(1, '\0')}},
      {"item by item, full scan", {itemByItem}, 0, false},
      {"item by item, resume near the end", {itemByItem}, large.lastCaller - 5, false},
  };
  const struct {
    const char* program;
    const char* full;
    const char* resume;
  } layers[] = {
      {"mosswick_without_vector_marks", "without vector marks, full scan",
       "without vector marks, resume"},
      {"mosswick_without_avx2", "without AVX2, full scan", "without AVX2, resume"},
      {"mosswick_without_host_lines", "without host lines, full scan",
       "without host lines, resume"},
      {"mosswick_without_number_fields", "without number fields, full scan",
       "without number fields, resume"},
  };
  for (const auto& layer : layers) {
    commands.push_back({layer.full, {beside(layer.program)}, 0, false});
    commands.push_back({layer.resume, {beside(layer.program)}, large.lastCaller - 5, false});
  }
  // Five rounds: on a shared machine the best of three still varied by a tenth.
  constexpr int kRounds = 5;
  BulletinCheck bulletins;
  const auto times = bestOf(kRounds, commands, large, bulletins);
  // Each size of a board's log by both builds: the program, and the one that reads item by item.
  const std::vector<Command> bothRoads = {{"mosswick", {program}, 0, false},
                                          {"item by item", {itemByItem}, 0, false}};
  std::vector<std::pair<std::string, std::vector<Measure>>> sizes;
  for (const auto& [name, bytes] : boardSizes) {
    const Drive board = makeDrive(base, std::string("board-") + name, bytes);
    // A run of a small log takes some milliseconds, most of them the process's own start.
    sizes.emplace_back(name, bestOf(3 * kRounds, bothRoads, board, bulletins));
  }
  sizes.emplace_back("16 MiB", bestOf(kRounds, bothRoads, small, bulletins));
  sizes.emplace_back(std::to_string(largeMiB) + " MiB", std::vector<Measure>{times[0], times[12]});
  const Measure smallRun = sizes[std::size(boardSizes)].second[0];

  const double wc = times[4].seconds;
  const double grep = times[5].seconds;
  const double floor = times[6].seconds;
  std::printf("\n%u cores; best of %d runs each, taken in turns\n",
              std::thread::hardware_concurrency(), kRounds);
  const double logSize = static_cast<double>(fs::file_size(large.log));
  std::printf("%-40s %9s %9s %9s %9s %10s %9s\n", "command (large log)", "seconds", "/ grep",
              "/ wc -l", "/ floor", "peak KiB", "read/log");
  for (size_t i = 0; i < times.size(); ++i) {
    std::printf("%-40s %9.3f %9.2f %9.2f %9.2f %10ld %9.2f\n", commands[i].name, times[i].seconds,
                times[i].seconds / grep, times[i].seconds / wc, times[i].seconds / floor,
                times[i].peakKiB, static_cast<double>(times[i].bytesRead) / logSize);
  }
  std::printf("\n%-14s %10s %14s %20s\n", "full scan of", "seconds", "item by item",
              "item by item / this");
  for (const auto& [name, measures] : sizes) {
    std::printf("%-14s %10.4f %14.4f %20.2f\n", name.c_str(), measures[0].seconds,
                measures[1].seconds, measures[1].seconds / measures[0].seconds);
  }
  std::printf("\nterminal / file: %.2f; one core / all: %.2f\n",
              times[2].seconds / times[0].seconds, times[3].seconds / times[0].seconds);
  std::printf("resume run / full scan: %.2f\n", times[1].seconds / times[0].seconds);
  std::printf("peak memory of mosswick: %ld KiB on 16 MiB, %ld KiB on %llu MiB\n", smallRun.peakKiB,
              times[0].peakKiB, static_cast<unsigned long long>(largeMiB));
  fs::remove_all(base);
  return bulletins.differed() ? 1 : 0;
}
