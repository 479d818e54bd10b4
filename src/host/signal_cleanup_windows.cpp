#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <random>

#include "host/console_windows.h"
#include "host/signal_cleanup.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

constexpr int kSlots = 8;
constexpr size_t kPathUnits = 33000;
// The console's own colours and a visible cursor, as at the end of a run.
constexpr char kTerminalReset[] = "\x1b[0m\x1b[?25h";

// Storage that the console control handler, which runs on a thread of its own, may read.
struct Slot {
  wchar_t path[kPathUnits];
  std::atomic<bool> used{false};
};

std::array<Slot, kSlots> slots;
std::atomic<bool> terminalShown{false};
CRITICAL_SECTION noting;

// Ctrl+C, Ctrl+Break, closing the window, logging off and shutting down all end the program:
// the temporaries go (a file still open goes when the process ends), the console gets its
// colours, code page and mode back, and the default handler then ends the process.
BOOL WINAPI cleanUpAndEnd(DWORD) {
  ::EnterCriticalSection(&noting);
  for (Slot& slot : slots) {
    if (slot.used) ::DeleteFileW(slot.path);
  }
  ::LeaveCriticalSection(&noting);
  if (terminalShown) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), kTerminalReset, sizeof kTerminalReset - 1,
                &written, nullptr);
  }
  ConsoleSetup::restore();
  return FALSE;
}

int rememberTemporary(const std::wstring& path) {
  if (path.size() >= kPathUnits) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[static_cast<size_t>(i)];
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    slot.used = true;
    return i;
  }
  return -1;
}

}  // namespace

void SignalCleanup::install() {
  static const bool installed = [] {
    ::InitializeCriticalSection(&noting);
    return ::SetConsoleCtrlHandler(cleanUpAndEnd, TRUE) != 0;
  }();
  (void)installed;
}

// The pattern's last six bytes become random letters until a new file can be made there. It is
// opened for writing and for deletion by anyone, so that the handler may remove it while open.
SignalCleanup::Temporary SignalCleanup::createTemporary(std::string& pattern) {
  static std::mt19937 random{std::random_device{}()};
  Temporary temporary;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
      pattern[i] = static_cast<char>('a' + random() % 26);
    }
    const std::wstring path = wideText(pattern);
    ::EnterCriticalSection(&noting);
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) temporary.slot = rememberTemporary(path);
    ::LeaveCriticalSection(&noting);
    if (file != INVALID_HANDLE_VALUE) {
      temporary.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
      return temporary;
    }
    // Any other refusal is the caller's to map, from GetLastError.
    if (::GetLastError() != ERROR_FILE_EXISTS) return temporary;
  }
  return temporary;
}

void SignalCleanup::forgetTemporary(int slot) {
  if (slot >= 0) slots[static_cast<size_t>(slot)].used = false;
}

void SignalCleanup::terminalInUse() {
  terminalShown = true;
}

}  // namespace mosswick
