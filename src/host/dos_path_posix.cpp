#include <dirent.h>
#include <sys/stat.h>

#include "base/error.h"
#include "host/dos_path.h"
#include "host/dos_path_components.h"

namespace mosswick {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of directory that matches name ignoring case, the first in byte order.
std::optional<std::string> caseInsensitiveMatch(const std::string& directory,
                                                std::string_view name) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (equalIgnoringCase(candidate, name) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  ::closedir(listing);
  return best;
}

std::string child(const std::string& directory, std::string_view name) {
  if (directory.empty() || directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

std::string resolveComponent(const std::string& directory, std::string_view name) {
  std::string exact = child(directory, name);
  if (exists(exact)) return exact;
  if (auto match = caseInsensitiveMatch(directory, name)) return child(directory, *match);
  return exact;
}

// The host directory that stands for a drive letter.
std::string driveRoot(char letter, const EnvironmentLookup& environment, Operation operation) {
  const char drive = upperAscii(letter);
  if (auto mapped = environment(driveVariable(drive))) return *mapped;
  if (drive == 'C') {
    if (auto home = environment("HOME")) return *home + "/.dosemu/drive_c";
  }
  raiseError(kDeviceUnavailable, operation,
             std::string("drive ") + drive + ": has no folder; set " + driveVariable(drive) +
                 " to the folder of the board's drive " + drive + ":");
}

}  // namespace

std::string hostPath(std::string_view dosPath, const EnvironmentLookup& environment,
                     Operation operation) {
  return walkDosPath(
      dosPath, [&](char letter) { return driveRoot(letter, environment, operation); },
      resolveComponent, isDirectory, operation);
}

}  // namespace mosswick
