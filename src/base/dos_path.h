#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace mosswick {

// Looks up an environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The host directory that stands for a drive letter: MOSSWICK_DRIVE_<L>, and for C: without
// it $HOME/.dosemu/drive_c; error 68 for a drive without a mapping.
std::string driveRoot(char letter, const EnvironmentLookup& environment,
                      Operation operation = Operation::kOpenInput);

// The host path of a DOS path: drive mapping, "\" and "/" as separators, each component
// taken exactly, else ignoring ASCII case, else as written; error 76 for a directory on
// the way that is missing or is a file.
// The operation is the one whose error a refusal reports.
std::string hostPath(std::string_view dosPath, const EnvironmentLookup& environment,
                     Operation operation = Operation::kOpenInput);

}  // namespace mosswick
