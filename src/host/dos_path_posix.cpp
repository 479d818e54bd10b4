#include "base/error.h"
#include "host/dos_path.h"
#include "host/dos_path_components.h"

namespace mosswick {
namespace {

// The host directory that stands for a drive letter.
std::string driveRoot(char letter, const EnvironmentLookup& environment, Operation operation) {
  const char drive = upperAscii(letter);
  if (auto mapped = environment(driveVariable(drive))) {
    if (mapped->empty()) refuseEmptyMapping(drive, operation);
    return *mapped;
  }
  if (drive == 'C') {
    if (auto home = environment("HOME")) return *home + "/.dosemu/drive_c";
  }
  raiseError(kDeviceUnavailable, operation,
             std::string("drive ") + drive + ": has no folder; set " + driveVariable(drive) +
                 " to the folder of the board's drive " + drive + ":");
}

// The walk over opened folders: each name is found in the folder's own listing, ignoring
// ASCII case where it is not there exactly, and each folder is entered through the one before.
struct OpenFolderWalker {
  const EnvironmentLookup& environment;
  Operation operation;
  WalkRights& rights;

  std::string rootOf(char letter) const {
    return letter == 0 ? std::string(".") : driveRoot(letter, environment, operation);
  }
  std::optional<OpenFolder> openRoot(const std::string& root) const {
    return openHostFolder(root, rights);
  }
  std::optional<OpenFolder> enter(const OpenFolder& folder, std::string_view name) const {
    return openFolderIn(folder, entryFor(folder, name, rights), rights);
  }
  std::string nameIn(const OpenFolder& folder, std::string_view name) const {
    return entryFor(folder, name, rights);
  }
  // An unmapped drive C: is the emulator's own folder, whose absence says what to set itself.
  static std::string unmappedHint(char) { return ""; }
  static std::string pathOf(const OpenFolder& folder) { return folder.path(); }
  static std::string pathIn(const std::string& path, std::string_view name) {
    return pathInFolder(path, name);
  }
};

}  // namespace

DosPlace<OpenFolder> placeDosPath(std::string_view dosPath, const EnvironmentLookup& environment,
                                  Operation operation, WalkRights& rights) {
  OpenFolderWalker walker{environment, operation, rights};
  return walkDosPath(dosPath, walker, operation);
}

OpenFolder openDosFolder(std::string_view dosPath, const EnvironmentLookup& environment,
                         Operation operation, WalkRights& rights) {
  DosPlace<OpenFolder> place = placeDosPath(dosPath, environment, operation, rights);
  if (place.name.empty()) return std::move(place.folder);
  const std::string path = pathInFolder(place.folder.path(), place.name);
  std::optional<OpenFolder> folder = openFolderIn(place.folder, place.name, rights);
  if (!folder) raiseError(kPathNotFound, operation, "there is no directory " + path, path);
  return std::move(*folder);
}

std::string hostPathOf(const DosPlace<OpenFolder>& place) {
  return place.name.empty() ? place.folder.path() : pathInFolder(place.folder.path(), place.name);
}

std::string hostPath(std::string_view dosPath, const EnvironmentLookup& environment,
                     Operation operation) {
  WalkRights rights = WalkRights::ofThisProcess();
  return hostPathOf(placeDosPath(dosPath, environment, operation, rights));
}

}  // namespace mosswick
