#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "base/screen.h"
#include "base/text.h"
#include "config/config_file.h"
#include "host/board_entry.h"
#include "host/host_file_system.h"
#include "host/signal_cleanup.h"
#include "host/standard_streams.h"
#include "host/system_clock.h"
#include "host/terminal_painter.h"
#include "run/run_sequence.h"
#include "run/status_screen.h"

namespace {

// Without a mapping, drive C: is the emulator's on POSIX and the drive itself on Windows.
#ifdef _WIN32
constexpr const char* kUnmappedDriveC = "C: itself";
#else
constexpr const char* kUnmappedDriveC = "$HOME/.dosemu/drive_c";
#endif

// The help's names: -h as every tool takes it, and /? as Windows' own tools do; where the rest
// is told: the manual page, or on Windows the README beside the program.
#ifdef _WIN32
constexpr const char* kUsage = "Usage: mosswick [-h | --help | /? | --version]\n";
constexpr const char* kAlsoHelp = " (also /?)";
constexpr const char* kWholeOfIt = "README.txt beside mosswick.exe tells the whole of it.";
#else
constexpr const char* kUsage = "Usage: mosswick [-h | --help | --version]\n";
constexpr const char* kAlsoHelp = "";
constexpr const char* kWholeOfIt = "The manual page tells the whole of it: man mosswick";
#endif

constexpr const char* kHelp =
    "Makes the last-callers bulletins of the board from its callers log.\n"
    "Reads C:\\SF\\WORK\\MOSSWICK.CFG (created with defaults when missing), the callers log\n"
    "in its work directory, and writes the plain and the colour bulletin into its display\n"
    "directory. MOSSWICK_DRIVE_<L> names the host directory of drive L: (drive C: defaults\n"
    "to %s).\n"
    "Notices, and the file and cause of a failure, go to standard error, a line each.\n"
    "Exit status 0, or the number of the error that ended the run; 2 for arguments it\n"
    "does not take.\n"
    "  -h, --help  show this help and exit%s\n"
    "  --version   show the version and exit\n"
    "%s\n";

void writeStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// Lines end as the platform's text files do (CR LF on Windows, as the report does there), so
// that a log file they are kept in is no mixture; the streams write bytes as they are.
std::string platformLines(std::string_view lines) {
#ifdef _WIN32
  std::string ended;
  for (const char c : lines) {
    if (c == '\n') ended += '\r';
    ended += c;
  }
  return ended;
#else
  return std::string(lines);
#endif
}

// Each line for the sysop reaches standard error as it is made, a file there too.
void writeStandardError(std::string_view lines) {
  const std::string ended = platformLines(lines);
  std::fwrite(ended.data(), 1, ended.size(), stderr);
  std::fflush(stderr);
}

void writeLines(std::string_view lines) {
  writeStandardOutput(platformLines(lines));
}

void writeTerminal(std::string_view bytes) {
  mosswick::SignalCleanup::terminalInUse();
  mosswick::writeScreenBytes(bytes);
}

// Why the status screen does not fit the terminal, or nothing: on a smaller one it would wrap
// and scroll, and the timing report would land on other rows, so the run goes on as with its
// output redirected; the 24 rows of most terminals' default size show all of it, and a larger
// one shows it at its top left.
std::optional<std::string> screenDoesNotFit(const std::optional<mosswick::TerminalSize>& size) {
  constexpr int kColumns = mosswick::Screen::kColumns;
  constexpr int kRows = mosswick::TerminalPainter::kFewestRows;
  if (!size || (size->columns >= kColumns && size->rows >= kRows)) return std::nullopt;
  return "the terminal is " + std::to_string(size->columns) + " x " + std::to_string(size->rows) +
         ", smaller than the " + std::to_string(kColumns) + " x " + std::to_string(kRows) +
         " the status screen needs; the run goes on without drawing it";
}

bool isHelp(const char* argument) {
#ifdef _WIN32
  if (std::strcmp(argument, "/?") == 0) return true;
#endif
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool isOption(const char* argument) {
  return isHelp(argument) || std::strcmp(argument, "--version") == 0;
}

// An argument as the refusal shows it: its control bytes as "?", as in every line for the
// sysop, and an empty one as "".
std::string shownArgument(const char* argument) {
  if (*argument == '\0') return "\"\"";
  return mosswick::maskControlBytes(argument);
}

// What is wrong with the arguments, for the line that refuses them; empty when it takes them:
// none, or one option alone.
std::string refusal(int argc, char** argv) {
  if (argc == 1 || (argc == 2 && isOption(argv[1]))) return "";
  for (int i = 1; i < argc; ++i) {
    if (!isOption(argv[i])) return "unknown argument: " + shownArgument(argv[i]);
  }
  return "it takes one option at a time, not " + std::to_string(argc - 1);
}

// Anything else is refused before anything is read or written: a mistyped option run from
// cron must not make the bulletins as if it were understood.
constexpr int kRefusedArguments = 2;

// The program reads the log by the quick scan; the bench builds it a second time reading item
// by item, to show what the quick scan gains.
#ifdef MOSSWICK_ITEM_BY_ITEM
constexpr mosswick::ScanRoad kScanRoad = mosswick::ScanRoad::kItemByItem;
#else
constexpr mosswick::ScanRoad kScanRoad = mosswick::ScanRoad::kQuick;
#endif

}  // namespace

int main(int argc, char** argv) {
  const mosswick::StandardStreams streams;
  if (const std::string refused = refusal(argc, argv); !refused.empty()) {
    writeStandardError("mosswick: " + refused + "\n" + kUsage + "Try 'mosswick --help'.\n");
    return kRefusedArguments;
  }
  if (argc == 2 && isHelp(argv[1])) {
    std::string help(2048, '\0');
    help.resize(static_cast<size_t>(
        std::snprintf(help.data(), help.size(), kHelp, kUnmappedDriveC, kAlsoHelp, kWholeOfIt)));
    writeLines(kUsage + help);
    return 0;
  }
  if (argc == 2) {
    writeLines("mosswick " + std::string(mosswick::kVersionText) + " (" MOSSWICK_BUILD_TEXT ")\n");
    return 0;
  }
  const mosswick::EnvironmentLookup environment = mosswick::processEnvironment();
  mosswick::HostFileSystem fileSystem(environment);
  mosswick::SystemClock clock;
  std::optional<mosswick::TerminalPainter> painter;
  if (mosswick::screenCanBeDrawn()) {
    const std::optional<mosswick::TerminalSize> size = mosswick::terminalSize();
    if (const auto small = screenDoesNotFit(size)) {
      writeStandardError("mosswick: " + *small + "\n");
    } else {
      painter.emplace(writeTerminal, std::chrono::steady_clock::now,
                      size ? size->rows : mosswick::Screen::kRows);
    }
  }
  mosswick::Platform platform{fileSystem, clock, writeStandardOutput,
                              mosswick::isTerminal(0) && mosswick::isTerminal(1),
                              painter ? &*painter : nullptr};
  std::optional<mosswick::BoardEntry> entry;
  platform.enterBoard = [&] {
    entry.emplace(environment, mosswick::kRunLockWait, [](const std::string& line) {
      writeStandardError("mosswick: " + mosswick::maskControlBytes(line) + "\n");
    });
  };
  platform.writeNotice = writeStandardError;
  platform.noticesWaitForTheScreen = painter && mosswick::sameTerminal(1, 2);
  return mosswick::SignalCleanup::exitStatus(mosswick::runProgram(platform, kScanRoad));
}
