#pragma once

#include <cstdint>
#include <string>

namespace mosswick::bench {

// Writes a synthetic callers log of at least the given size in the host's layout: separator,
// caller header, name line, downloads, uploads, doors or a no-activity line, log-off line.
// Returns the last caller number written.
long writeSyntheticLog(const std::string& path, std::uint64_t bytes, long firstCaller = 1);

}  // namespace mosswick::bench
