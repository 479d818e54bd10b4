#include "host/host_file_system.h"

#include "host/replacement_file.h"
#include "host/signal_cleanup.h"

namespace mosswick {

HostFileSystem::HostFileSystem(EnvironmentLookup environment)
    : environment_(std::move(environment)) {
  SignalCleanup::install();
}

std::unique_ptr<OutputFile> HostFileSystem::openOutput(std::string_view dosPath,
                                                       std::string_view keepReplacedAs) {
  std::string target = hostPath(dosPath, environment_, Operation::kOpenOutput);
  std::string keptAs;
  if (!keepReplacedAs.empty()) {
    keptAs = hostPath(keepReplacedAs, environment_, Operation::kOpenOutput);
  }
  return std::make_unique<ReplacementFile>(std::move(target), std::move(keptAs));
}

}  // namespace mosswick
