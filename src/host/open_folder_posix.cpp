#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "base/error.h"
#include "host/dos_path_components.h"
#include "host/open_folder.h"

namespace mosswick {
namespace {

// As many links as the kernel follows in one path.
constexpr int kLinksFollowed = 40;
constexpr unsigned kRoot = 0;
constexpr mode_t kGroupOrOthersWrite = S_IWGRP | S_IWOTH;
// A folder is held as a place to open names in, which needs only the right to pass through the
// folders above it, as a path does: not the right to read its listing.
constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A way that a run following root's names only may not take ends the run as it is met.
void refuseUntrustedWay(const Trail& trail, NameTrust trust) {
  if (trust != NameTrust::kRootsNamesOnly) return;
  const std::string distrust = trail.distrustFor(kRoot);
  if (distrust.empty()) return;
  refuseTheRun(kPermissionDenied, Operation::kOpenInput,
               "a run as root follows only names that nobody but root can change, and " + distrust +
                   "; the run stopped there");
}

// A name missing from a folder that others may write (sticky or not) may have been theirs and
// taken away: a run following root's names only does not read that as a missing file.
void refuseMissingWhereOthersWrite(const OpenFolder& folder, const std::string& name,
                                   NameTrust trust) {
  if (trust != NameTrust::kRootsNamesOnly) return;
  struct stat info;
  if (::fstat(folder.fd(), &info) == 0 && (info.st_mode & kGroupOrOthersWrite) == 0) return;
  refuseTheRun(kPermissionDenied, Operation::kOpenInput,
               "a run as root follows only names that nobody but root can change, and " +
                   pathInFolder(folder.reachedAs(), name) +
                   " is missing from a folder that users other than root may write; the run "
                   "stopped there");
}

// The folder opened at fd, reached by the trail so far.
std::optional<OpenFolder> folderAt(int fd, std::string path, std::string reachedAs, Trail trail,
                                   NameTrust trust) {
  if (fd < 0) return std::nullopt;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  trail.note(info.st_uid, info.st_mode, true, reachedAs);
  OpenFolder folder(fd, std::move(path), std::move(reachedAs), std::move(trail));
  refuseUntrustedWay(folder.trail(), trust);
  return folder;
}

int openDirectoryAt(int folder, const char* name) {
  return ::openat(folder, name, kFolderHandle | O_NOFOLLOW);
}

std::optional<OpenFolder> fileSystemRoot(NameTrust trust) {
  return folderAt(::open("/", kFolderHandle), "/", "/", Trail(), trust);
}

std::optional<std::string> linkTarget(int folder, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  return target;
}

std::string parentPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path + "/..";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<OpenFolder> walkHostPath(const OpenFolder& from, std::string_view path,
                                       int& linksLeft, NameTrust trust);

// The trail of a link in a folder: the folder's, and the link itself, which its owner may change.
Trail trailOfLink(const OpenFolder& folder, const struct stat& link, const std::string& where,
                  NameTrust trust) {
  Trail trail = folder.trail();
  trail.note(link.st_uid, link.st_mode, false, where);
  refuseUntrustedWay(trail, trust);
  return trail;
}

// Where the entry `name` of `folder` leads through the links that stand there: the first entry
// on that road that is no link (it may be missing); nothing when a link leads nowhere. Every
// link on the road, and on the ways of their targets, counts against one budget.
std::optional<FolderEntry> followLinksWithin(OpenFolder folder, std::string name, int& linksLeft,
                                             NameTrust trust) {
  for (;;) {
    struct stat info;
    if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      refuseMissingWhereOthersWrite(folder, name, trust);
      return FolderEntry{std::move(folder), std::move(name)};
    }
    if (!S_ISLNK(info.st_mode)) return FolderEntry{std::move(folder), std::move(name)};
    Trail trail = trailOfLink(folder, info, pathInFolder(folder.reachedAs(), name), trust);
    const std::optional<std::string> target = linkTarget(folder.fd(), name);
    if (!target || --linksLeft < 0) return std::nullopt;
    const size_t slash = target->find_last_of('/');
    std::string led = slash == std::string::npos ? *target : target->substr(slash + 1);
    const std::string_view way = slash == std::string::npos
                                     ? std::string_view()
                                     : std::string_view(*target).substr(0, slash + 1);
    std::optional<OpenFolder> next = walkHostPath(folder, way, linksLeft, trust);
    if (!next) return std::nullopt;
    trail.follow(next->trail());
    std::string path = next->path();
    folder = std::move(*next).reached(std::move(path), std::move(trail));
    name = led.empty() ? std::string(".") : std::move(led);
  }
}

// The folder `name` of `folder`, found there or where the links there lead, known by `path`.
std::optional<OpenFolder> enterEntry(const OpenFolder& folder, const std::string& name,
                                     std::string path, int& linksLeft, NameTrust trust) {
  std::optional<FolderEntry> entry = followLinksWithin(folder.duplicate(), name, linksLeft, trust);
  if (!entry) return std::nullopt;
  struct stat info;
  if (::fstatat(entry->folder.fd(), entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  return folderAt(openDirectoryAt(entry->folder.fd(), entry->name.c_str()), std::move(path),
                  pathInFolder(entry->folder.reachedAs(), entry->name), entry->folder.trail(),
                  trust);
}

// The folder at `path` from `from` ("/" starts at the file system's root), ".." the folder
// above, as the host resolves the target of a link.
std::optional<OpenFolder> walkHostPath(const OpenFolder& from, std::string_view path,
                                       int& linksLeft, NameTrust trust) {
  std::optional<OpenFolder> at =
      !path.empty() && path.front() == '/' ? fileSystemRoot(trust) : from.duplicate();
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string name(path.substr(start, end - start));
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      at = folderAt(openDirectoryAt(at->fd(), ".."), parentPath(at->path()),
                    parentPath(at->reachedAs()), at->trail(), trust);
      continue;
    }
    at = enterEntry(*at, name, pathInFolder(at->path(), name), linksLeft, trust);
  }
  return at;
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

// The current directory, reached from the file system's root so that a run as root knows
// whether to trust it; one whose path cannot be read is trusted by nobody.
std::optional<OpenFolder> currentDirectory(const OpenFolder& root, NameTrust trust) {
  std::string current(PATH_MAX, '\0');
  if (::getcwd(current.data(), current.size()) == nullptr) {
    Trail unknown;
    unknown.noteUnknown("the path of the current directory cannot be read");
    return folderAt(::open(".", kFolderHandle), ".", ".", unknown, trust);
  }
  current.resize(current.find('\0'));
  int linksLeft = kLinksFollowed;
  return walkHostPath(root, current, linksLeft, trust);
}

}  // namespace

void Trail::note(unsigned owner, unsigned mode, bool isFolder, const std::string& where) {
  if (isFolder && loose_.empty() && (mode & kGroupOrOthersWrite) != 0 && (mode & S_ISVTX) == 0) {
    loose_ = where + " may be written by users other than its owner";
  }
  const bool known = std::any_of(owners_.begin(), owners_.end(),
                                 [owner](const auto& seen) { return seen.first == owner; });
  if (owner != kRoot && !known) owners_.emplace_back(owner, where);
}

void Trail::noteUnknown(const std::string& why) {
  if (loose_.empty()) loose_ = why;
}

void Trail::follow(const Trail& after) {
  if (loose_.empty()) loose_ = after.loose_;
  for (const auto& [owner, where] : after.owners_) {
    const bool known =
        std::any_of(owners_.begin(), owners_.end(),
                    [owner = owner](const auto& seen) { return seen.first == owner; });
    if (!known) owners_.emplace_back(owner, where);
  }
}

std::string Trail::distrustFor(unsigned user) const {
  if (!loose_.empty()) return loose_;
  for (const auto& [owner, where] : owners_) {
    if (owner != user) return where + " belongs to user " + std::to_string(owner);
  }
  return "";
}

OpenFolder::OpenFolder(int fd, std::string path, std::string reachedAs, Trail trail)
    : fd_(fd), path_(std::move(path)), reachedAs_(std::move(reachedAs)), trail_(std::move(trail)) {}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      reachedAs_(std::move(other.reachedAs_)),
      trail_(std::move(other.trail_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    reachedAs_ = std::move(other.reachedAs_);
    trail_ = std::move(other.trail_);
  }
  return *this;
}

std::string OpenFolder::distrustOfItsNames() const {
  std::string distrust = trail_.distrustFor(kRoot);
  if (!distrust.empty()) return distrust;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return reachedAs_ + " cannot be looked at";
  if ((info.st_mode & kGroupOrOthersWrite) != 0) {
    return reachedAs_ + " may be written by users other than root";
  }
  return "";
}

OpenFolder OpenFolder::reached(std::string path, Trail trail) && {
  return OpenFolder(std::exchange(fd_, -1), std::move(path), std::move(reachedAs_),
                    std::move(trail));
}

OpenFolder OpenFolder::duplicate() const {
  return OpenFolder(::fcntl(fd_, F_DUPFD_CLOEXEC, 0), path_, reachedAs_, trail_);
}

bool OpenFolder::isSameFolderAs(const OpenFolder& other) const {
  struct stat mine;
  struct stat theirs;
  return ::fstat(fd_, &mine) == 0 && ::fstat(other.fd_, &theirs) == 0 &&
         mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

std::optional<OpenFolder> openHostFolder(const std::string& path, NameTrust trust) {
  std::optional<OpenFolder> start = fileSystemRoot(trust);
  if (start && (path.empty() || path.front() != '/')) start = currentDirectory(*start, trust);
  if (!start) return std::nullopt;
  int linksLeft = kLinksFollowed;
  std::optional<OpenFolder> folder = walkHostPath(*start, path, linksLeft, trust);
  if (!folder || folder->fd() < 0) return std::nullopt;
  Trail trail = folder->trail();
  return std::move(*folder).reached(path, std::move(trail));
}

std::optional<OpenFolder> openFolderIn(const OpenFolder& folder, std::string_view name,
                                       NameTrust trust) {
  int linksLeft = kLinksFollowed;
  const std::string entry(name);
  return enterEntry(folder, entry, pathInFolder(folder.path(), name), linksLeft, trust);
}

std::string entryFor(const OpenFolder& folder, std::string_view name) {
  std::string exact(name);
  if (hasEntry(folder, exact)) return exact;
  DIR* listing = listingOf(folder.fd());
  if (listing == nullptr) return exact;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (equalIgnoringCase(candidate, name) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  ::closedir(listing);
  return best ? *best : exact;
}

std::optional<FolderEntry> followLinks(OpenFolder folder, std::string name, NameTrust trust) {
  int linksLeft = kLinksFollowed;
  return followLinksWithin(std::move(folder), std::move(name), linksLeft, trust);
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
