#pragma once

#include "base/file_system.h"
#include "host/dos_path.h"

namespace mosswick {

// The DOS drives on the host's own file system, through the drive mapping. Every refusal says
// which file it concerns, by its DOS path and the host path that maps to, and why. Every path
// is walked with the rights of the process as the board entry left them (POSIX: the board
// user's own, or root's alone for a board of root's), so nothing is to be switched on it later.
class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(EnvironmentLookup environment);

  std::unique_ptr<InputFile> openInput(std::string_view dosPath) override;
  using FileSystem::openOutput;
  std::unique_ptr<OutputFile> openOutput(std::string_view dosPath,
                                         std::string_view keepReplacedAs) override;
  std::string hostPathOf(std::string_view dosPath) override;

 private:
  EnvironmentLookup environment_;
};

// The platform's side of the file system, each refusal described: the file at a DOS path
// opened for reading, and one opened to replace it; `hostPath` gets the host path it maps to.
std::unique_ptr<InputFile> openHostInput(std::string_view dosPath,
                                         const EnvironmentLookup& environment,
                                         std::string& hostPath);
std::unique_ptr<OutputFile> openHostOutput(std::string_view dosPath,
                                           std::string_view keepReplacedAs,
                                           const EnvironmentLookup& environment,
                                           std::string& hostPath);

// The process environment.
EnvironmentLookup processEnvironment();

}  // namespace mosswick
