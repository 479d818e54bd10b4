#include <windows.h>

#include "base/error.h"
#include "host/dos_path.h"
#include "host/dos_path_components.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

// Paths this long go to the file functions with the prefix that lifts the length limit.
constexpr size_t kLongPath = 240;

bool isDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wideText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder that stands for a drive letter: the mapped one, else the drive itself.
std::string driveRoot(char letter, const EnvironmentLookup& environment, Operation operation) {
  const char drive = upperAscii(letter);
  if (auto mapped = environment(driveVariable(drive))) {
    if (mapped->empty()) refuseEmptyMapping(drive, operation);
    return *mapped;
  }
  return std::string(1, drive) + ":\\";
}

// A DOS name is code page 437; the host's names are UTF-8.
std::string hostName(std::string_view dosName) {
  const int size = static_cast<int>(dosName.size());
  const int length = ::MultiByteToWideChar(437, 0, dosName.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(437, 0, dosName.data(), size, wide.data(), length);
  return utf8Text(wide);
}

std::string child(const std::string& directory, std::string_view name) {
  if (directory.empty() || isSeparator(directory.back())) return directory + hostName(name);
  return directory + "\\" + hostName(name);
}

// A long path as the file functions take it: absolute, after the prefix "\\?\".
std::string withLongPrefix(const std::string& path) {
  if (path.size() < kLongPath || path.rfind("\\\\?\\", 0) == 0) return path;
  const std::wstring wide = wideText(path);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  full.resize(written);
  if (full.rfind(L"\\\\", 0) == 0) return utf8Text(L"\\\\?\\UNC\\" + full.substr(2));
  return utf8Text(L"\\\\?\\" + full);
}

// The walk over folder paths: Windows matches names ignoring case itself, so each name is taken
// as written, and a folder is its path.
struct FolderPathWalker {
  const EnvironmentLookup& environment;
  Operation operation;

  std::string rootOf(char letter) const {
    return letter == 0 ? std::string(".") : driveRoot(letter, environment, operation);
  }
  static std::optional<std::string> openRoot(const std::string& root) { return folderAt(root); }
  static std::optional<std::string> enter(const std::string& folder, std::string_view name) {
    return folderAt(child(folder, name));
  }
  static std::string nameIn(const std::string&, std::string_view name) { return std::string(name); }
  // An unmapped drive is the Windows drive itself, which is there: a board folder missing
  // from it is most likely a board that lives in another folder, which the mapping names.
  std::string unmappedHint(char letter) const {
    if (environment(driveVariable(letter))) return "";
    return std::string("; set ") + driveVariable(letter) + " to the folder of the board's drive " +
           upperAscii(letter) + ":";
  }
  static std::string pathOf(const std::string& folder) { return folder; }
  static std::string pathIn(const std::string& path, std::string_view name) {
    return child(path, name);
  }

  static std::optional<std::string> folderAt(const std::string& path) {
    if (!isDirectory(withLongPrefix(path))) return std::nullopt;
    return path;
  }
};

}  // namespace

std::string hostPath(std::string_view dosPath, const EnvironmentLookup& environment,
                     Operation operation) {
  FolderPathWalker walker{environment, operation};
  const DosPlace<std::string> place = walkDosPath(dosPath, walker, operation);
  return withLongPrefix(place.name.empty() ? place.folder : child(place.folder, place.name));
}

}  // namespace mosswick
