#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace mosswick {

// Looks up an environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The host path of a DOS path: drive L: is the host directory MOSSWICK_DRIVE_<L>, and C:
// without it $HOME/.dosemu/drive_c (kDeviceUnavailable for a drive without a mapping); "\"
// and "/" separate; each component is taken exactly, else ignoring ASCII case, else as
// written; kPathNotFound for a directory on the way that is missing or is a file. A refusal
// is raised as an error of the operation given.
std::string hostPath(std::string_view dosPath, const EnvironmentLookup& environment,
                     Operation operation);

}  // namespace mosswick
