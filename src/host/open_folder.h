#pragma once

#include <dirent.h>

#include <optional>
#include <string>
#include <string_view>

namespace mosswick {

// A folder of the host opened for the walk of a path, on POSIX: every name in it is opened
// through its handle, never through a path resolved again, so that what was looked at is what
// is used. It knows the path the sysop knows it by and whether a run as root may trust the
// names on its way: `distrust` is empty when every folder it was reached through, from the file
// system's root down and through every link, is root's and may be written by root alone or is
// sticky (as /tmp), so that nobody but root can change a name on the way; otherwise it names
// the first folder that fails and why.
class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(int fd, std::string path, std::string reachedAs, std::string distrust);
  ~OpenFolder();
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The path it was reached by after the links on the way: what a refusal names.
  const std::string& reachedAs() const { return reachedAs_; }
  const std::string& distrust() const { return distrust_; }
  // Why a run as root may not open or create a name in it: the distrust of its way, or that
  // users other than root may write it (sticky or not); empty when it may.
  std::string distrustOfItsNames() const;
  // The same folder known by another path, with the distrust of the way it was reached by.
  OpenFolder reached(std::string path, std::string distrust) &&;
  // A second handle of the same folder.
  OpenFolder duplicate() const;
  // Whether both are the same folder (device and inode), however reached.
  bool isSameFolderAs(const OpenFolder& other) const;

 private:
  int fd_ = -1;
  std::string path_;
  std::string reachedAs_;
  std::string distrust_;
};

// The folder at a host path ("/" separates; a relative path starts at the current directory),
// following the links on the way; nothing when no folder is there.
std::optional<OpenFolder> openHostFolder(const std::string& path);

// The folder that the entry `name` of `folder` is, following a link there; nothing when the
// entry is missing or no folder. Its path is the folder's path and the name.
std::optional<OpenFolder> openFolderIn(const OpenFolder& folder, std::string_view name);

// The entry of the folder that stands for a DOS name: the name exactly when it exists, else
// the entry that matches it ignoring ASCII case (the first in byte order), else as written.
std::string entryFor(const OpenFolder& folder, std::string_view name);

// An entry that is no link: the folder it is in and its name there.
struct FolderEntry {
  OpenFolder folder;
  std::string name;
};

// Where the entry `name` of `folder` leads through the links that stand there: the folder and
// name of the first entry on that road that is no link (it may be missing). Nothing when a
// link leads nowhere (a missing folder, too many links).
std::optional<FolderEntry> followLinks(OpenFolder folder, std::string name);

// The entries of an opened folder, to be read and closed with closedir; nothing when the
// folder may not be read.
DIR* listingOf(int folder);

// The host path of a name in a folder with that path.
std::string pathInFolder(const std::string& folder, std::string_view name);

}  // namespace mosswick
