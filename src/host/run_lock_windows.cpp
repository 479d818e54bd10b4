#include <windows.h>

#include <string>

#include "host/run_lock.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

// A mutex name for a folder by its identity, its volume and its index there, so that every
// spelling of it and every link to it names the same mutex; empty when it cannot be opened.
std::wstring mutexName(const std::string& hostDirectory) {
  const HANDLE folder = ::CreateFileW(wideText(hostDirectory).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return L"";
  BY_HANDLE_FILE_INFORMATION identity;
  const bool known = ::GetFileInformationByHandle(folder, &identity) != 0;
  ::CloseHandle(folder);
  if (!known) return L"";
  return L"Global\\mosswick-" + std::to_wstring(identity.dwVolumeSerialNumber) + L"-" +
         std::to_wstring(identity.nFileIndexHigh) + L"-" + std::to_wstring(identity.nFileIndexLow);
}

}  // namespace

// Windows locks no folder: a mutex named after it serialises the runs of a board instead, and
// one that a run ended without giving back counts as given.
RunLock::RunLock(const std::string& hostDirectory, const std::string& describedAs,
                 std::chrono::milliseconds wait, const Waiting& waiting) {
  if (hostDirectory.empty()) return;
  const std::wstring name = mutexName(hostDirectory);
  if (name.empty()) return;
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) {
    // A mutex of this name that another user's run made, and holds, is not ours to open.
    if (::GetLastError() == ERROR_ACCESS_DENIED)
      refuseTheWait(describedAs, std::chrono::milliseconds(0));
    return;
  }
  DWORD waited = ::WaitForSingleObject(mutex, 0);
  if (waited == WAIT_TIMEOUT) {
    tellTheWait(waiting, describedAs, wait);
    waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(wait.count()));
  }
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    if (waited == WAIT_TIMEOUT) refuseTheWait(describedAs, wait);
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
