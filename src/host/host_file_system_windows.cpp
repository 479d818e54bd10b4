#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "base/error.h"
#include "host/host_file_system.h"
#include "host/signal_cleanup.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

// The numbered errors of the system's refusals, as the DOS host knew them.
int errorOf(DWORD systemError, int otherwise) {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kPathFileAccessError;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    case ERROR_WRITE_PROTECT:
      return kPermissionDenied;
    default:
      return otherwise;
  }
}

class HostInputFile : public InputFile {
 public:
  explicit HostInputFile(HANDLE file) : file_(file) {}
  ~HostInputFile() override { ::CloseHandle(file_); }

  size_t read(char* dst, size_t capacity) override {
    DWORD got = 0;
    const DWORD asked = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    if (::ReadFile(file_, dst, asked, &got, nullptr) == 0) {
      raiseError(errorOf(::GetLastError(), kDeviceIoError), Operation::kRead);
    }
    return got;
  }

 private:
  HANDLE file_;
};

// Another program (the host, a virus scanner) may hold the target open for a moment: the move
// is tried again for about two seconds before its refusal counts.
constexpr int kMoveAttempts = 40;
constexpr DWORD kMoveWaitMilliseconds = 50;

class HostOutputFile : public OutputFile {
 public:
  HostOutputFile(SignalCleanup::Temporary file, std::string temporary, std::string target)
      : fd_(file.fd),
        temporary_(wideText(temporary)),
        target_(wideText(target)),
        slot_(file.slot) {}

  ~HostOutputFile() override {
    if (fd_ >= 0) ::_close(fd_);
    if (!committed_) ::DeleteFileW(temporary_.c_str());
    SignalCleanup::forgetTemporary(slot_);
  }

  void write(const char* src, size_t n) override {
    const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    while (n > 0) {
      DWORD put = 0;
      const DWORD asked = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
      if (::WriteFile(file, src, asked, &put, nullptr) == 0 || put == 0) {
        raiseError(errorOf(::GetLastError(), kDeviceIoError), Operation::kWrite);
      }
      src += put;
      n -= put;
    }
  }

  void commit() override {
    const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    if (::FlushFileBuffers(file) == 0) {
      raiseError(errorOf(::GetLastError(), kDeviceIoError), Operation::kClose);
    }
    const int fd = fd_;
    fd_ = -1;
    ::_close(fd);
    for (int attempt = 1;; ++attempt) {
      if (::MoveFileExW(temporary_.c_str(), target_.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        break;
      }
      const DWORD refusal = ::GetLastError();
      const bool held = refusal == ERROR_ACCESS_DENIED || refusal == ERROR_SHARING_VIOLATION ||
                        refusal == ERROR_LOCK_VIOLATION;
      if (!held || attempt == kMoveAttempts) {
        raiseError(errorOf(refusal, kPathFileAccessError), Operation::kClose);
      }
      ::Sleep(kMoveWaitMilliseconds);
    }
    committed_ = true;
  }

 private:
  int fd_;
  std::wstring temporary_;
  std::wstring target_;
  int slot_;
  bool committed_ = false;
};

// Refuses a target that may not be replaced: a folder, a device, or a file that is read-only
// (on a write-protected disk, error 70). A link, whatever it points to, is replaced itself.
void checkReplaceable(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    raiseError(kPathFileAccessError, Operation::kOpenOutput);
  }
}

}  // namespace

HostFileSystem::HostFileSystem(EnvironmentLookup environment)
    : environment_(std::move(environment)) {
  SignalCleanup::install();
}

// Only a file on a disk is read: a pipe, a console or a device is refused.
std::unique_ptr<InputFile> HostFileSystem::openInput(std::string_view dosPath) {
  const std::string path = hostPath(dosPath, environment_, Operation::kOpenInput);
  const HANDLE file = ::CreateFileW(
      wideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    raiseError(errorOf(::GetLastError(), kFileNotFound), Operation::kOpenInput);
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (::GetFileType(file) != FILE_TYPE_DISK ||
      ::GetFileInformationByHandle(file, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    raiseError(kPathFileAccessError, Operation::kOpenInput);
  }
  return std::make_unique<HostInputFile>(file);
}

std::unique_ptr<OutputFile> HostFileSystem::openOutput(std::string_view dosPath) {
  const std::string path = hostPath(dosPath, environment_, Operation::kOpenOutput);
  checkReplaceable(path);
  std::string temporary = temporaryPatternBeside(path, "\\/", "~");
  const SignalCleanup::Temporary file = SignalCleanup::createTemporary(temporary);
  if (file.fd < 0) {
    raiseError(errorOf(::GetLastError(), kPathFileAccessError), Operation::kOpenOutput);
  }
  return std::make_unique<HostOutputFile>(file, std::move(temporary), path);
}

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const wchar_t* value = ::_wgetenv(wideText(name).c_str());
    if (value == nullptr) return std::nullopt;
    return utf8Text(value);
  };
}

}  // namespace mosswick
