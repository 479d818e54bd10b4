#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mosswick {

// The numbered run-time errors, with the numbers and messages that the host's users know.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Where an error was raised; shown as the location of the fatal error report.
enum class Operation : std::uint16_t {
  kText = 0x0101,
  kNumber = 0x0102,
  kItemReader = 0x0103,
  kOpenInput = 0x0201,
  kOpenOutput = 0x0202,
  kRead = 0x0203,
  kWrite = 0x0204,
  kClose = 0x0205,
  kScreen = 0x0301,
};

// The one error type of the program: a numbered error on its way to the phase that handles it,
// with what the sysop should be told of it where the number alone would not say (or nothing),
// and the host's name of the file it concerns where the host named one (or nothing).
class NumberedError {
 public:
  NumberedError(int code, Operation operation, std::string detail = {}, std::string hostPath = {})
      : code_(code),
        operation_(operation),
        detail_(std::move(detail)),
        hostPath_(std::move(hostPath)) {}
  int code() const { return code_; }
  Operation operation() const { return operation_; }
  const std::string& detail() const { return detail_; }
  const std::string& hostPath() const { return hostPath_; }

 private:
  int code_;
  Operation operation_;
  std::string detail_;
  std::string hostPath_;
};

// The refusal of the run itself, which no phase may take for a missing or unreadable file: a
// name a run as root must not follow, a file another program holds, a log rewritten at every
// reading. It is no NumberedError, so that a phase's handler never meets it (no defaults
// replace the settings, no empty bulletins replace good ones); run() alone catches it and ends
// the run with the fatal report of its error.
class RunRefusal {
 public:
  explicit RunRefusal(NumberedError error) : error_(std::move(error)) {}
  const NumberedError& error() const { return error_; }

 private:
  NumberedError error_;
};

// Raises the numbered error; control never comes back.
[[noreturn]] void raiseError(int code, Operation operation, std::string detail = {},
                             std::string hostPath = {});

// Refuses the run: the run ends with the fatal report of the error.
[[noreturn]] void refuseTheRun(int code, Operation operation, std::string detail);

// Raises the error again with another description and host path.
[[noreturn]] void raiseAgain(const NumberedError& error, std::string detail,
                             std::string hostPath = {});

// Refuses the run again with another description and host path.
[[noreturn]] void refuseAgain(const RunRefusal& refusal, std::string detail,
                              std::string hostPath = {});

// The fixed message of an error code, "Unprintable error" for a code without one.
std::string_view errorMessage(int code);

}  // namespace mosswick
