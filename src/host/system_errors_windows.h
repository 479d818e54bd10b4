#pragma once

#include <windows.h>

#include "base/error.h"

namespace mosswick {

// The numbered error of a refusal by Windows, as the DOS host knew them; `otherwise` for the
// refusals that have no number of their own.
inline int numberedErrorOf(DWORD systemError, int otherwise) {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return kPathNotFound;
    case ERROR_ACCESS_DENIED:
      return kPathFileAccessError;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return kPermissionDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    default:
      return otherwise;
  }
}

// Another program (the host, a virus scanner) may hold a file for a moment: what it refuses is
// tried again for about two seconds before the refusal counts.
inline constexpr int kHeldAttempts = 40;
inline constexpr DWORD kHeldWaitMilliseconds = 50;

inline bool isHeldRefusal(DWORD systemError) {
  return systemError == ERROR_SHARING_VIOLATION || systemError == ERROR_LOCK_VIOLATION;
}

}  // namespace mosswick
