#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "host/dos_path_components.h"
#ifndef _WIN32
#include "host/open_folder.h"
#endif

namespace mosswick {

// Looks up an environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The host path of a DOS path: drive L: is the host directory MOSSWICK_DRIVE_<L>; without it,
// on POSIX C: is $HOME/.dosemu/drive_c and any other drive kDeviceUnavailable, on Windows the
// drive is itself. "\" and "/" separate; "." stays and ".." goes back, never above the drive's
// root (kPathNotFound). Each component is taken exactly, else ignoring ASCII case (POSIX; on
// Windows the file system does that), else as written; kPathNotFound for a directory on the way
// that is missing or is a file. A refusal is raised as an error of the operation given.
std::string hostPath(std::string_view dosPath, const EnvironmentLookup& environment,
                     Operation operation);

#ifndef _WIN32
// Where a DOS path leads by the same rules, walked on opened folders with the rights given: the
// folder its last name is in, and that name as found there.
DosPlace<OpenFolder> placeDosPath(std::string_view dosPath, const EnvironmentLookup& environment,
                                  Operation operation, WalkRights& rights);

// The folder a DOS path names, opened (kPathNotFound when there is none).
OpenFolder openDosFolder(std::string_view dosPath, const EnvironmentLookup& environment,
                         Operation operation, WalkRights& rights);

// The host path of a place, for the sysop.
std::string hostPathOf(const DosPlace<OpenFolder>& place);
#endif

}  // namespace mosswick
