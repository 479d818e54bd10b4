#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <random>

#include "host/file_identity_windows.h"
#include "host/replacement_file.h"
#include "host/rewrite_settling.h"
#include "host/system_cause.h"
#include "host/system_errors_windows.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

constexpr int kSlots = 8;
constexpr size_t kPathUnits = 33000;

// The unfinished replacements, which the console's handler removes on a thread of its own.
// Making, noting, committing and removing them take turns by the lock; once the handler has
// begun, the process is ending and nothing more is made or committed.
struct Slot {
  wchar_t path[kPathUnits];
  // A second handle of the file, which holds it open until it is in place, so that the sweep of
  // another run finds it live.
  HANDLE holder = INVALID_HANDLE_VALUE;
  bool used = false;
};
std::array<Slot, kSlots> slots;
SRWLOCK turns = SRWLOCK_INIT;
bool ending = false;

// Holds the turn for its lifetime; after the handler began, it waits for the process to end.
class Turn {
 public:
  Turn() {
    ::AcquireSRWLockExclusive(&turns);
    if (!ending) return;
    ::ReleaseSRWLockExclusive(&turns);
    for (;;) ::Sleep(INFINITE);
  }
  ~Turn() { ::ReleaseSRWLockExclusive(&turns); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
};

int noteUnfinished(const std::wstring& path) {
  if (path.size() >= kPathUnits) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[static_cast<size_t>(i)];
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    slot.holder = ::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    slot.used = true;
    return i;
  }
  return -1;
}

void letGo(Slot& slot) {
  if (slot.holder != INVALID_HANDLE_VALUE) ::CloseHandle(slot.holder);
  slot.holder = INVALID_HANDLE_VALUE;
}

void forget(int slot) {
  if (slot < 0) return;
  letGo(slots[static_cast<size_t>(slot)]);
  slots[static_cast<size_t>(slot)].used = false;
}

// Refuses a target that may not be replaced: a folder, a device, or a file that is read-only
// (on a write-protected disk, error 70). A link, whatever it points to, is replaced itself.
void checkReplaceable(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    raiseError(kPathFileAccessError, Operation::kOpenOutput,
               (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? "the file is read-only; attrib -r it"
                                                           : "not a plain file");
  }
}

// Removes a temporary that a run ended without cleanup left: one that no live run holds open.
// A live run holds its temporary open until it is in place (the slot's holder), so that the
// open here, which shares nothing, fails on it, whichever board's run made it (two boards may
// share a folder).
void removeIfStale(const std::wstring& path) {
  const HANDLE stale = ::CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (stale != INVALID_HANDLE_VALUE) ::CloseHandle(stale);
}

// Removes the stale temporaries of the program's own pattern for this target in its folder; a
// name that another made there, or a temporary a live run writes, is left alone.
void removeStaleTemporaries(const std::string& target) {
  const size_t at = target.find_last_of("\\/");
  const std::string folder = at == std::string::npos ? "" : target.substr(0, at + 1);
  const std::string name = target.substr(at == std::string::npos ? 0 : at + 1);
  const std::wstring pattern =
      wideText(folder + std::string(kTemporaryMark) + name + std::string(kTemporarySuffix) + "*");
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  constexpr DWORD kNotAPlainFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  do {
    const std::string entry = utf8Text(found.cFileName);
    if (isTemporaryNameFor(entry, name) && (found.dwFileAttributes & kNotAPlainFile) == 0) {
      removeIfStale(wideText(folder + entry));
    }
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
}

// Whether another program holds the file open so that it may not be replaced.
bool heldByAnotherProgram(const std::wstring& path) {
  const HANDLE probe =
      ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    return false;
  }
  return isHeldRefusal(::GetLastError());
}

// Moves a file over another, waiting a moment for a program that holds the other; raises the
// refusal (error 70 for a file still held), naming the one held: the file the line is of, or
// the other one, `toNamed`, where that is held.
bool move(const std::wstring& from, const std::wstring& to, bool missingIsNothing,
          const std::string& toNamed = "the file") {
  for (int attempt = 1;; ++attempt) {
    {
      const Turn turn;
      if (::MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
      }
    }
    const DWORD refusal = ::GetLastError();
    if (missingIsNothing && refusal == ERROR_FILE_NOT_FOUND) return false;
    const bool held = refusal == ERROR_ACCESS_DENIED || isHeldRefusal(refusal);
    if (!held || attempt == kHeldAttempts) {
      const bool heldStill =
          isHeldRefusal(refusal) || heldByAnotherProgram(to) || heldByAnotherProgram(from);
      if (heldStill) {
        const bool theOther = heldByAnotherProgram(to) && !heldByAnotherProgram(from);
        raiseError(kPermissionDenied, Operation::kClose,
                   "another program holds " + (theOther ? toNamed : std::string("the file")));
      }
      raiseSystemError(numberedErrorOf(refusal, kPathFileAccessError), Operation::kClose, refusal);
    }
    ::Sleep(kHeldWaitMilliseconds);
  }
}

// Whether the replaced file is worth keeping: anything but an empty plain file, which is what a
// crashed editor or a full disk leaves and would wipe an older backup of real settings.
bool holdsSomething(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (::GetFileAttributesExW(wideText(path).c_str(), GetFileExInfoStandard, &data) == 0) {
    return true;
  }
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || data.nFileSizeLow != 0 ||
         data.nFileSizeHigh != 0;
}

}  // namespace

// The last six bytes become random letters until a new file can be made there. It is opened
// for writing and for deletion by anyone, so that the handler may remove it while open.
ReplacementFile::ReplacementFile(std::string target, std::string keptAs)
    : target_(std::move(target)), keptAs_(std::move(keptAs)) {
  checkReplaceable(target_);
  removeStaleTemporaries(target_);
  static std::mt19937 random{std::random_device{}()};
  std::string pattern = temporaryPatternBeside(target_, "\\/");
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    for (size_t i = pattern.size() - kTemporaryUniqueBytes; i < pattern.size(); ++i) {
      pattern[i] = static_cast<char>('a' + random() % 26);
    }
    const std::wstring path = wideText(pattern);
    HANDLE file = INVALID_HANDLE_VALUE;
    {
      const Turn turn;
      file =
          ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) slot_ = noteUnfinished(path);
    }
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD refusal = ::GetLastError();
      if (refusal == ERROR_FILE_EXISTS) continue;
      raiseSystemError(numberedErrorOf(refusal, kPathFileAccessError), Operation::kOpenOutput,
                       refusal);
    }
    temporary_ = pattern;
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
  }
  if (fd_ < 0) {
    raiseError(kPathFileAccessError, Operation::kOpenOutput, "no new file could be made beside it");
  }
}

// Once in place, the file is held no longer: a later file may replace it.
void ReplacementFile::letTheFileGo() {
  const Turn turn;
  forget(slot_);
  slot_ = -1;
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::_close(fd_);
  if (!committed_ && !temporary_.empty()) ::DeleteFileW(wideText(temporary_).c_str());
  const Turn turn;
  forget(slot_);
}

void ReplacementFile::write(const char* src, size_t n) {
  const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  while (n > 0) {
    DWORD put = 0;
    const DWORD asked = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (::WriteFile(file, src, asked, &put, nullptr) == 0 || put == 0) {
      const DWORD failure = ::GetLastError();
      raiseSystemError(numberedErrorOf(failure, kDeviceIoError), Operation::kWrite, failure);
    }
    src += put;
    n -= put;
  }
}

void ReplacementFile::finishWriting() {
  const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  if (::FlushFileBuffers(file) == 0) {
    const DWORD failure = ::GetLastError();
    raiseSystemError(numberedErrorOf(failure, kDeviceIoError), Operation::kClose, failure);
  }
  const int fd = fd_;
  fd_ = -1;
  ::_close(fd);
}

// Windows exchanges no names in one step: the target is looked at as late as can be, just
// before the file takes its place.
bool ReplacementFile::commitInPlaceOf(const FileAsRead& read) {
  finishWriting();
  if (!read.identity.empty()) waitWhileAWriterHoldsIt(target_);
  if (!read.identity.empty() && read.bytes.empty()) letASaveUnderWayShow();
  if (!holdsAsRead(target_, read)) {
    ::DeleteFileW(wideText(temporary_).c_str());
    committed_ = true;
    return false;
  }
  if (!keptAs_.empty() && !read.identity.empty()) {
    move(wideText(target_), wideText(keptAs_), true, "its backup " + keptAs_);
  }
  move(wideText(temporary_), wideText(target_), false);
  committed_ = true;
  letTheFileGo();
  return true;
}

void ReplacementFile::commit() {
  finishWriting();
  // The replaced file goes aside only now that its replacement is whole on the disk.
  if (!keptAs_.empty() && holdsSomething(target_)) {
    move(wideText(target_), wideText(keptAs_), true, "its backup " + keptAs_);
  }
  move(wideText(temporary_), wideText(target_), false);
  committed_ = true;
  letTheFileGo();
}

void removeUnfinishedReplacements() {
  ::AcquireSRWLockExclusive(&turns);
  ending = true;
  for (Slot& slot : slots) {
    if (!slot.used) continue;
    ::DeleteFileW(slot.path);
    letGo(slot);
  }
  ::ReleaseSRWLockExclusive(&turns);
}

}  // namespace mosswick
