#pragma once

#include <dirent.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/walk_rights.h"

namespace mosswick {

// A folder of the host opened for the walk of a path, on POSIX: every name in it is opened
// through its handle, never through a path resolved again, so that what was looked at is what
// is used. It knows the path the sysop knows it by and the path it was reached by.
class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(int fd, std::string path, std::string reachedAs);
  ~OpenFolder();
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The path it was reached by after the links on the way: what a refusal names.
  const std::string& reachedAs() const { return reachedAs_; }
  // The same folder, known to the sysop by `path`.
  OpenFolder knownAs(std::string path) &&;
  // A second handle of the same folder.
  OpenFolder duplicate() const;

 private:
  int fd_ = -1;
  std::string path_;
  std::string reachedAs_;
};

// Every walk below starts at the file system's root (a relative path at the current directory,
// reached from there), meets each folder and link on its way with `rights` before it looks into
// it, and follows at most as many links as the kernel would.

// The folder at a host path ("/" separates); nothing when no folder is there.
std::optional<OpenFolder> openHostFolder(const std::string& path, WalkRights& rights);

// The folder that the entry `name` of `folder` is, following a link there; nothing when the
// entry is missing or no folder. Its path is the folder's path and the name.
std::optional<OpenFolder> openFolderIn(const OpenFolder& folder, std::string_view name,
                                       WalkRights& rights);

// The entry of the folder that stands for a DOS name: the name exactly when it exists, else
// the entry that matches it ignoring ASCII case (the first in byte order), else as written;
// every entry that matches it counts with `rights`.
std::string entryFor(const OpenFolder& folder, std::string_view name, const WalkRights& rights);

// An entry that is no link: the folder it is in and its name there.
struct FolderEntry {
  OpenFolder folder;
  std::string name;
};

// Where the entry `name` of `folder` leads through the links that stand there: the folder and
// name of the first entry on that road that is no link (it may be missing). Nothing when a
// link leads nowhere (a missing folder, too many links).
std::optional<FolderEntry> followLinks(OpenFolder folder, std::string name, WalkRights& rights);

// The entries of an opened folder, to be read and closed with closedir; nothing when the
// folder may not be read.
DIR* listingOf(int folder);

// The host path of a name in a folder with that path.
std::string pathInFolder(const std::string& folder, std::string_view name);

}  // namespace mosswick
