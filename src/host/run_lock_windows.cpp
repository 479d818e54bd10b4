#include <windows.h>
// After windows.h, which the two need.
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "host/run_lock.h"
#include "host/system_cause.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

constexpr DWORD kRetryMilliseconds = 20;

// A security identifier in its string form, for an access list; empty when it cannot be had.
std::wstring sidText(PSID sid) {
  LPWSTR text = nullptr;
  if (sid == nullptr || ::ConvertSidToStringSidW(sid, &text) == 0) return L"";
  std::wstring copy = text;
  ::LocalFree(text);
  return copy;
}

// The account the program runs as.
std::wstring ownAccount() {
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return L"";
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  const bool known = size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
  ::CloseHandle(token);
  return known ? sidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) : L"";
}

// The owner of the work folder, whose runs (by hand or by the Task Scheduler, as the owner or
// as the system) share the lock.
std::wstring folderOwner(const std::wstring& folder) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"";
  }
  std::wstring text = sidText(owner);
  ::LocalFree(descriptor);
  return text;
}

// The access list of a new lock file: the system's account, the account that makes it and the
// folder's owner, nobody else, and nothing inherited from the folder; another user of the
// machine who may read the folder can then not open the file and hold the board's runs back.
// Nothing when it cannot be made.
PSECURITY_DESCRIPTOR lockFileAccess(const std::wstring& folder) {
  std::wstring list = L"D:P(A;;FA;;;SY)";
  for (const std::wstring& account : {ownAccount(), folderOwner(folder)}) {
    if (!account.empty()) list += L"(A;;FA;;;" + account + L")";
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(list.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr) == 0) {
    return nullptr;
  }
  return descriptor;
}

}  // namespace

// The lock file is held open without sharing: a second run's open fails with a sharing
// violation until the first closes it, also when that run ended without closing it.
RunLock::RunLock(const std::string& hostDirectory, const std::string& describedAs,
                 std::chrono::milliseconds wait, const Waiting& waiting) {
  const std::wstring folder = wideText(hostDirectory);
  PSECURITY_DESCRIPTOR access = lockFileAccess(folder);
  if (access == nullptr) {
    refuseTheLock(describedAs,
                  "its access list cannot be made (" + systemCause(::GetLastError()) + ")");
  }
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), access, FALSE};
  const std::wstring path = folder + L"\\" + wideText(kLockFileName);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  for (;;) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, &attributes, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD refusal = ::GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
      ::LocalFree(access);
      held_ = reinterpret_cast<std::intptr_t>(file);
      return;
    }
    // No work folder is there to take a turn at: the run meets it where its rules route it.
    if (refusal == ERROR_PATH_NOT_FOUND || refusal == ERROR_FILE_NOT_FOUND) break;
    if (refusal != ERROR_SHARING_VIOLATION) {
      ::LocalFree(access);
      refuseTheLock(describedAs, "it cannot be opened (" + systemCause(refusal) + ")");
    }
    if (!told) {
      tellTheWait(waiting, describedAs, wait);
      told = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::LocalFree(access);
      refuseTheWait(describedAs, wait);
    }
    ::Sleep(kRetryMilliseconds);
  }
  ::LocalFree(access);
}

RunLock::~RunLock() {
  if (held_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(held_));
}

}  // namespace mosswick
