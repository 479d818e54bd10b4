#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "host/dos_path_components.h"
#include "host/open_folder.h"

namespace mosswick {
namespace {

// As many links as the kernel follows in one path.
constexpr int kLinksFollowed = 40;
// A folder is held as a place to open names in, which needs only the right to pass through the
// folders above it, as a path does: not the right to read its listing.
constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;
// The name that sends a walk back to the file system's root: no entry is called so.
constexpr const char* kRootName = "/";

// The folder opened at fd, reached as `reachedAs`, met by the rights of the walk.
std::optional<OpenFolder> folderAt(int fd, const std::string& reachedAs, WalkRights& rights) {
  if (fd < 0) return std::nullopt;
  OpenFolder folder(fd, reachedAs, reachedAs);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  rights.meet(info, reachedAs);
  return folder;
}

std::optional<OpenFolder> fileSystemRoot(WalkRights& rights) {
  return folderAt(::open("/", kFolderHandle), "/", rights);
}

std::string parentPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path + "/..";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder that the entry `name` of `folder` is, that entry no link.
std::optional<OpenFolder> enter(const OpenFolder& folder, const std::string& name,
                                WalkRights& rights) {
  if (name == ".") return folder.duplicate();
  if (name == "..") {
    return folderAt(::openat(folder.fd(), "..", kFolderHandle), parentPath(folder.reachedAs()),
                    rights);
  }
  return folderAt(::openat(folder.fd(), name.c_str(), kFolderHandle | O_NOFOLLOW),
                  pathInFolder(folder.reachedAs(), name), rights);
}

std::optional<std::string> linkTarget(int folder, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  return target;
}

// Puts the names of a host path in front of the names left to walk, which are taken from the
// back: a path from the file system's root begins with kRootName.
void putInFront(std::vector<std::string>& left, std::string_view path) {
  std::vector<std::string> names;
  if (!path.empty() && path.front() == '/') names.emplace_back(kRootName);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  left.insert(left.end(), names.rbegin(), names.rend());
}

// The one walk: takes the names left one by one, entering each folder through the one before
// and putting a link's target in front of the names left, until the last name, which is no
// link (it may be missing, a file or a folder) and is given with the folder it is in. Nothing
// when a folder on the way is missing or no folder, or a link leads nowhere: too many links
// (one budget for the whole walk) or one that cannot be read.
std::optional<FolderEntry> chase(OpenFolder at, std::vector<std::string> left, WalkRights& rights) {
  int linksLeft = kLinksFollowed;
  std::string name = ".";
  while (!left.empty()) {
    name = std::move(left.back());
    left.pop_back();
    if (name == kRootName) {
      std::optional<OpenFolder> root = fileSystemRoot(rights);
      if (!root) return std::nullopt;
      at = std::move(*root);
      name = ".";
      continue;
    }
    struct stat info;
    const bool there = ::fstatat(at.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISLNK(info.st_mode)) {
      rights.meet(info, pathInFolder(at.reachedAs(), name));
      const std::optional<std::string> target = linkTarget(at.fd(), name);
      if (!target || --linksLeft < 0) return std::nullopt;
      putInFront(left, *target);
      name = ".";
      continue;
    }
    if (left.empty()) break;
    std::optional<OpenFolder> next = enter(at, name, rights);
    if (!next) return std::nullopt;
    at = std::move(*next);
    name = ".";
  }
  return FolderEntry{std::move(at), std::move(name)};
}

// The folder at the end of a walk.
std::optional<OpenFolder> folderAtTheEnd(std::optional<FolderEntry> entry, std::string path,
                                         WalkRights& rights) {
  if (!entry) return std::nullopt;
  std::optional<OpenFolder> folder = enter(entry->folder, entry->name, rights);
  if (!folder) return std::nullopt;
  return std::move(*folder).knownAs(std::move(path));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

bool hasEntry(const OpenFolder& folder, const std::string& name) {
  struct stat info;
  return ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::string> currentPath() {
  std::string current(PATH_MAX, '\0');
  if (::getcwd(current.data(), current.size()) == nullptr) return std::nullopt;
  current.resize(current.find('\0'));
  return current;
}

}  // namespace

OpenFolder::OpenFolder(int fd, std::string path, std::string reachedAs)
    : fd_(fd), path_(std::move(path)), reachedAs_(std::move(reachedAs)) {}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      reachedAs_(std::move(other.reachedAs_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    reachedAs_ = std::move(other.reachedAs_);
  }
  return *this;
}

OpenFolder OpenFolder::knownAs(std::string path) && {
  return OpenFolder(std::exchange(fd_, -1), std::move(path), std::move(reachedAs_));
}

OpenFolder OpenFolder::duplicate() const {
  return OpenFolder(::fcntl(fd_, F_DUPFD_CLOEXEC, 0), path_, reachedAs_);
}

std::optional<OpenFolder> openHostFolder(const std::string& path, WalkRights& rights) {
  std::vector<std::string> left;
  putInFront(left, path);
  if (path.empty() || path.front() != '/') {
    // A relative path is walked from the root too, by the current directory's path, so that a
    // run as root meets every folder on the way; one whose path cannot be read is walked on
    // by a user's own rights alone.
    if (const std::optional<std::string> current = currentPath()) {
      putInFront(left, *current);
    } else {
      rights.meetUnknown("the path of the current directory cannot be read");
      std::optional<OpenFolder> here = folderAt(::open(".", kFolderHandle), ".", rights);
      if (!here) return std::nullopt;
      return folderAtTheEnd(chase(std::move(*here), std::move(left), rights), path, rights);
    }
  }
  std::optional<OpenFolder> root = fileSystemRoot(rights);
  if (!root) return std::nullopt;
  return folderAtTheEnd(chase(std::move(*root), std::move(left), rights), path, rights);
}

std::optional<OpenFolder> openFolderIn(const OpenFolder& folder, std::string_view name,
                                       WalkRights& rights) {
  return folderAtTheEnd(chase(folder.duplicate(), {std::string(name)}, rights),
                        pathInFolder(folder.path(), name), rights);
}

std::string entryFor(const OpenFolder& folder, std::string_view name, const WalkRights& rights) {
  std::string exact(name);
  const bool exactThere = hasEntry(folder, exact);
  // Where others may make names, a run as root looks at every spelling, not the exact one only.
  struct stat info;
  const bool othersMayMakeNames =
      rights.isRoot() && ::fstat(folder.fd(), &info) == 0 && WalkRights::othersMayWrite(info);
  if (exactThere && !othersMayMakeNames) return exact;
  DIR* listing = listingOf(folder.fd());
  if (listing == nullptr) return exact;
  std::optional<std::string> best;
  int matching = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (!equalIgnoringCase(candidate, name)) continue;
    ++matching;
    if (!best || candidate < *best) best = std::string(candidate);
  }
  ::closedir(listing);
  if (othersMayMakeNames) rights.choose(info, matching, folder.reachedAs(), name);
  if (exactThere) return exact;
  return best ? *best : exact;
}

std::optional<FolderEntry> followLinks(OpenFolder folder, std::string name, WalkRights& rights) {
  return chase(std::move(folder), {std::move(name)}, rights);
}

DIR* listingOf(int folder) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (listing == nullptr && listed >= 0) ::close(listed);
  return listing;
}

std::string pathInFolder(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

}  // namespace mosswick
