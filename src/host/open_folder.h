#pragma once

#include <dirent.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/name_trust.h"

namespace mosswick {

// Who could change the names on the way to a folder: the first folder on it that users other
// than its owner may write without the sticky bit, and the first folder or link of each owner
// other than root.
class Trail {
 public:
  // Notes a folder, or a link (whose permission bits say nothing), reached at `where`.
  void note(unsigned owner, unsigned mode, bool isFolder, const std::string& where);
  // Notes a stretch of the way that cannot be looked at, and why.
  void noteUnknown(const std::string& why);
  // Notes the way that led on from here (a link's target).
  void follow(const Trail& after);
  // What makes the way untrustworthy for a run that acts as `user` (0 for root itself): a
  // folder others may write, or a folder or link of someone other than root and `user`;
  // empty when there is none.
  std::string distrustFor(unsigned user) const;

 private:
  std::string loose_;
  std::vector<std::pair<unsigned, std::string>> owners_;
};

// A folder of the host opened for the walk of a path, on POSIX: every name in it is opened
// through its handle, never through a path resolved again, so that what was looked at is what
// is used. It knows the path the sysop knows it by and whether a run as root may trust the
// names on its way: its trail, from the file system's root down and through every link. A walk
// for a run that follows root's names only refuses, as error 70 that ends the run, the first
// folder or link on the way that anyone but root could change, as it comes to it.
class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(int fd, std::string path, std::string reachedAs, Trail trail);
  ~OpenFolder();
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The path it was reached by after the links on the way: what a refusal names.
  const std::string& reachedAs() const { return reachedAs_; }
  const Trail& trail() const { return trail_; }
  // Why a run as root may not open or create a name in it: the distrust of its way, or that
  // users other than root may write it (sticky or not); empty when it may.
  std::string distrustOfItsNames() const;
  // The same folder known by another path, reached by another way.
  OpenFolder reached(std::string path, Trail trail) &&;
  // A second handle of the same folder.
  OpenFolder duplicate() const;
  // Whether both are the same folder (device and inode), however reached.
  bool isSameFolderAs(const OpenFolder& other) const;

 private:
  int fd_ = -1;
  std::string path_;
  std::string reachedAs_;
  Trail trail_;
};

// The folder at a host path ("/" separates; a relative path starts at the current directory),
// following the links on the way; nothing when no folder is there.
std::optional<OpenFolder> openHostFolder(const std::string& path, NameTrust trust);

// The folder that the entry `name` of `folder` is, following a link there; nothing when the
// entry is missing or no folder. Its path is the folder's path and the name.
std::optional<OpenFolder> openFolderIn(const OpenFolder& folder, std::string_view name,
                                       NameTrust trust);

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
std::optional<FolderEntry> followLinks(OpenFolder folder, std::string name, NameTrust trust);

// The entries of an opened folder, to be read and closed with closedir; nothing when the
// folder may not be read.
DIR* listingOf(int folder);

// The host path of a name in a folder with that path.
std::string pathInFolder(const std::string& folder, std::string_view name);

}  // namespace mosswick
