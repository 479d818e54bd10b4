#pragma once

#include "base/file_system.h"
#include "host/dos_path.h"

namespace mosswick {

// The DOS drives on the host's own file system, through the drive mapping. Every refusal says
// which file it concerns, by its DOS path and the host path that maps to, and why.
class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(EnvironmentLookup environment);

  std::unique_ptr<InputFile> openInput(std::string_view dosPath) override;
  using FileSystem::openOutput;
  std::unique_ptr<OutputFile> openOutput(std::string_view dosPath,
                                         std::string_view keepReplacedAs) override;

 private:
  EnvironmentLookup environment_;
};

// Opens the regular file at the host path for reading.
std::unique_ptr<InputFile> openHostInput(const std::string& path);

// The process environment.
EnvironmentLookup processEnvironment();

}  // namespace mosswick
