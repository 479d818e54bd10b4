#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "base/error.h"
#include "base/read_witness.h"
#include "host/described_failure.h"
#include "host/file_identity_windows.h"
#include "host/host_file_system.h"
#include "host/replacement_file.h"
#include "host/rewrite_settling.h"
#include "host/system_cause.h"
#include "host/system_errors_windows.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

class HostInputFile : public InputFile {
 public:
  HostInputFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {
    ::GetFileInformationByHandle(file_, &atOpening_);
  }
  ~HostInputFile() override { ::CloseHandle(file_); }

  size_t read(char* dst, size_t capacity) override {
    DWORD got = 0;
    const DWORD asked = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    if (::ReadFile(file_, dst, asked, &got, nullptr) == 0) {
      const DWORD failure = ::GetLastError();
      raiseSystemError(numberedErrorOf(failure, kDeviceIoError), Operation::kRead, failure);
    }
    witness_.saw(dst, got);
    return got;
  }

  // Read only at the end: reading at an offset moves the file's position, which no later read
  // of this file depends on.
  ReadChange changedWhileRead() override {
    BY_HANDLE_FILE_INFORMATION now;
    if (::GetFileInformationByHandle(file_, &now) == 0) return ReadChange::kRewritten;
    if (identityAt(path_) != identityOf(file_)) return ReadChange::kRewritten;
    const bool changed = now.nFileSizeLow != atOpening_.nFileSizeLow ||
                         now.nFileSizeHigh != atOpening_.nFileSizeHigh ||
                         ::CompareFileTime(&now.ftLastWriteTime, &atOpening_.ftLastWriteTime) != 0;
    if (!changed) return ReadChange::kNone;
    waitForTheWritingToEnd([this] { return size(); }, witness_.read());
    const bool rewritten =
        witness_.rewritten(size(), [this](std::uint64_t offset, char* dst, size_t n) {
          OVERLAPPED at{};
          at.Offset = static_cast<DWORD>(offset);
          at.OffsetHigh = static_cast<DWORD>(offset >> 32);
          DWORD got = 0;
          if (::ReadFile(file_, dst, static_cast<DWORD>(n), &got, &at) == 0) return size_t{0};
          return static_cast<size_t>(got);
        });
    return rewritten ? ReadChange::kRewritten : ReadChange::kAppended;
  }

  std::string identity() const override { return identityOf(file_); }

 private:
  std::uint64_t size() const {
    LARGE_INTEGER size;
    return ::GetFileSizeEx(file_, &size) != 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
  }

  HANDLE file_;
  std::string path_;
  BY_HANDLE_FILE_INFORMATION atOpening_{};
  ReadWitness witness_;
};

// Opens the file for reading, sharing it with the host that writes it; a program that holds it
// without sharing the reading is waited for a moment, and then it counts as locked, error 70,
// which ends the run: a held file is no missing one, and neither the settings nor the
// bulletins may give way to the defaults or to empty rows for it.
HANDLE openShared(const std::wstring& path) {
  for (int attempt = 1;; ++attempt) {
    const HANDLE file = ::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD refusal = ::GetLastError();
    if (!isHeldRefusal(refusal)) {
      raiseSystemError(numberedErrorOf(refusal, kFileNotFound), Operation::kOpenInput, refusal);
    }
    if (attempt == kHeldAttempts) {
      refuseTheRun(kPermissionDenied, Operation::kOpenInput,
                   "another program holds the file and does not share it; the run waited for it "
                   "and stopped there");
    }
    ::Sleep(kHeldWaitMilliseconds);
  }
}

// Only a file on a disk is read: a pipe, a console or a device is refused.
std::unique_ptr<InputFile> openFileOnADisk(const std::string& path) {
  const HANDLE file = openShared(wideText(path));
  BY_HANDLE_FILE_INFORMATION information;
  if (::GetFileType(file) != FILE_TYPE_DISK ||
      ::GetFileInformationByHandle(file, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    raiseError(kPathFileAccessError, Operation::kOpenInput, "not a file on a disk");
  }
  return std::make_unique<HostInputFile>(file, path);
}

}  // namespace

// Windows gives no run rights that a planted name could abuse: every name is followed.
std::unique_ptr<InputFile> openHostInput(std::string_view dosPath,
                                         const EnvironmentLookup& environment,
                                         std::string& mapped) {
  mapped = describingFailures(
      dosPath, {}, [&] { return hostPath(dosPath, environment, Operation::kOpenInput); });
  return describingFailures(dosPath, mapped, [&] { return openFileOnADisk(mapped); });
}

std::unique_ptr<OutputFile> openHostOutput(std::string_view dosPath,
                                           std::string_view keepReplacedAs,
                                           const EnvironmentLookup& environment,
                                           std::string& mapped) {
  mapped = describingFailures(
      dosPath, {}, [&] { return hostPath(dosPath, environment, Operation::kOpenOutput); });
  std::string keptAs;
  if (!keepReplacedAs.empty()) {
    keptAs = describingFailures(keepReplacedAs, {}, [&] {
      std::string path = hostPath(keepReplacedAs, environment, Operation::kOpenOutput);
      // The replaced file could not be moved onto a folder: say so of the backup's name.
      const DWORD attributes = ::GetFileAttributesW(wideText(path).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        raiseError(kPathFileAccessError, Operation::kOpenOutput, "not a plain file", path);
      }
      return path;
    });
  }
  return describingFailures(dosPath, mapped, [&] {
    return std::unique_ptr<OutputFile>(std::make_unique<ReplacementFile>(mapped, keptAs));
  });
}

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const wchar_t* value = ::_wgetenv(wideText(name).c_str());
    if (value == nullptr) return std::nullopt;
    return utf8Text(value);
  };
}

}  // namespace mosswick
