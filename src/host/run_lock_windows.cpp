#include <windows.h>

#include <cwctype>

#include "host/run_lock.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

// A mutex name for a folder: its full path, in one case, the separators made plain.
std::wstring mutexName(const std::string& hostDirectory) {
  const std::wstring wide = wideText(hostDirectory);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  full.resize(::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
  std::wstring name = L"Local\\mosswick-";
  for (const wchar_t c : full) name += c == L'\\' || c == L'/' ? L'!' : std::towlower(c);
  return name;
}

}  // namespace

// Windows locks no folder: a mutex named after it serialises the runs of a board instead, and
// one that a run ended without giving back counts as given.
RunLock::RunLock(const std::string& hostDirectory) {
  if (hostDirectory.empty()) return;
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName(hostDirectory).c_str());
  if (mutex == nullptr) return;
  const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return;
  }
  held_ = reinterpret_cast<std::intptr_t>(mutex);
}

RunLock::~RunLock() {
  if (held_ == -1) return;
  const HANDLE mutex = reinterpret_cast<HANDLE>(held_);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

}  // namespace mosswick
