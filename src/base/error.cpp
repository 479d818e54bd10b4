#include "base/error.h"

namespace mosswick {

void raiseError(int code, Operation operation, std::string detail, std::string hostPath) {
  throw NumberedError(code, operation, std::move(detail), std::move(hostPath));
}

void refuseTheRun(int code, Operation operation, std::string detail) {
  throw RunRefusal(NumberedError(code, operation, std::move(detail)));
}

void raiseAgain(const NumberedError& error, std::string detail, std::string hostPath) {
  throw NumberedError(error.code(), error.operation(), std::move(detail), std::move(hostPath));
}

void refuseAgain(const RunRefusal& refusal, std::string detail, std::string hostPath) {
  const NumberedError& error = refusal.error();
  throw RunRefusal(
      NumberedError(error.code(), error.operation(), std::move(detail), std::move(hostPath)));
}

// The views returned point at string literals, so they stay valid for the whole run. Any number
// may be passed, since the default case answers for the rest.
std::string_view errorMessage(int code) {
  switch (code) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kDivisionByZero:
      return "Division by zero";
    case kTypeMismatch:
      return "Type mismatch";
    case kOutOfStringSpace:
      return "Out of string space";
    case kDeviceTimeout:
      return "Device timeout";
    case kDeviceFault:
      return "Device fault";
    case kBadFileNameOrNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIoError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kInputPastEndOfFile:
      return "Input past end of file";
    case kTooManyFiles:
      return "Too many files";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskNotReady:
      return "Disk not ready";
    case kDiskMediaError:
      return "Disk-media error";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

}  // namespace mosswick
