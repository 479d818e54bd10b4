#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "base/error.h"
#include "host/file_identity.h"
#include "host/open_folder.h"
#include "host/replacement_file.h"
#include "host/rewrite_settling.h"
#include "host/system_cause.h"
#include "host/walk_rights.h"

namespace mosswick {
namespace {

constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;

// The unfinished replacements, names in their folders, in plain storage that a signal handler
// may read.
struct Slot {
  int folder;
  char name[kPathBytes];
  volatile std::sig_atomic_t used;
};
std::array<Slot, kSlots> slots;

unsigned long osError(int error) {
  return static_cast<unsigned long>(error);
}

int createError(int osError) {
  switch (osError) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EROFS:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    default:
      return kPathFileAccessError;
  }
}

int writeError(int osError) {
  switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EROFS:
      return kPermissionDenied;
    default:
      return kDeviceIoError;
  }
}

// For a line of a refusal: the user a run as root acts as, who was refused.
std::string actsAs() {
  const std::optional<uid_t> user = WalkRights::userTaken();
  if (!user) return "";
  return "; a run as root acts as user " + userName(*user) + ", the board's owner";
}

int noteUnfinished(int folder, const std::string& name) {
  if (name.size() >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[static_cast<size_t>(i)];
    if (slot.used) continue;
    slot.folder = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.used = 1;
    return i;
  }
  return -1;
}

void forget(int slot) {
  if (slot >= 0) slots[static_cast<size_t>(slot)].used = 0;
}

// Holds back the signals for its lifetime, so that a file is made and noted, or moved and
// forgotten, in one step; a signal that comes meanwhile is handled after.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    ::sigfillset(&held);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Why the run may not write a file or a folder, with the remedy where one is known: one of its
// own user without the owner's write bit is read-only; one of another user's, where a run as
// root took the board user's rights, wants to be that user's.
std::string whyNotWritable(const struct stat& entry, int refusal) {
  if (entry.st_uid == ::geteuid() && (entry.st_mode & S_IWUSR) == 0) {
    return "it is read-only (mode " + modeText(entry.st_mode) + "); chmod u+w it";
  }
  const std::optional<uid_t> user = WalkRights::userTaken();
  if (user && entry.st_uid != *user) {
    return systemCause(osError(refusal)) + "; it is user " + userName(entry.st_uid) +
           "'s, and a run as root acts as user " + userName(*user) + ", the board's owner: chown " +
           userName(*user) + " it";
  }
  return systemCause(osError(refusal)) + actsAs();
}

// Refuses a target that may not be replaced: anything but a regular file or a symbolic link,
// and a regular file that may not be written. Gives whether a regular file stands there.
bool checkReplaceable(int folder, const std::string& name, struct stat& info) {
  // The name itself is looked at, never what a link there points to: the link is replaced,
  // so that a link planted in a directory that others may write sends no write elsewhere.
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(info.st_mode)) return false;
  if (!S_ISREG(info.st_mode)) {
    raiseError(kPathFileAccessError, Operation::kOpenOutput, "not a regular file");
  }
  if (::faccessat(folder, name.c_str(), W_OK, 0) != 0) {
    const int refusal = errno;
    if (refusal == EROFS)
      raiseSystemError(kPermissionDenied, Operation::kOpenOutput, osError(refusal));
    raiseError(kPathFileAccessError, Operation::kOpenOutput, whyNotWritable(info, refusal));
  }
  return true;
}

// The replacement keeps the owner, where allowed, and the permissions of the file it replaces;
// the owner first, so that no moment has a file of ours with another's set-user-ID bits.
void keepOwnerAndPermissions(int fd, const struct stat& replaced) {
  const bool ownerKept = ::fchown(fd, replaced.st_uid, replaced.st_gid) == 0;
  ::fchmod(fd, replaced.st_mode & (ownerKept ? 07777 : 0777));
}

// Whether a temporary may be one that another run has just made and not yet locked: empty, and
// changed in the last few seconds.
bool justMade(const struct stat& info) {
  constexpr time_t kFresh = 5;
  return info.st_size == 0 && ::time(nullptr) - info.st_mtim.tv_sec < kFresh;
}

// Removes a temporary that a run ended without cleanup left: a regular file that no live run
// holds. Every run holds a lock on its temporary until it is in place, so that one whose lock
// can be taken is stale, whichever board's run made it (two boards may share a folder).
void removeIfStale(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened;
  struct stat there;
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && !justMade(opened) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == opened.st_ino &&
      there.st_dev == opened.st_dev) {
    ::unlinkat(folder, name, 0);
  }
  ::close(fd);
}

// Removes the stale temporaries of the program's own pattern for this target in its folder; a
// name that another made there, or a temporary a live run writes, is left alone.
void removeStaleTemporaries(int folder, const std::string& name) {
  DIR* listing = listingOf(folder);
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (isTemporaryNameFor(entry->d_name, name)) removeIfStale(folder, entry->d_name);
  }
  ::closedir(listing);
}

// Makes a new file of the temporary pattern in the folder, never through a name that stands
// there: the six bytes are drawn until a name is free.
int makeTemporary(int folder, std::string& name) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937_64 draw{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  constexpr int kTries = 100;
  for (int tries = 0; tries < kTries; ++tries) {
    for (size_t i = name.size() - kTemporaryUniqueBytes; i < name.size(); ++i) {
      name[i] = kAlphabet[pick(draw)];
    }
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Whether the replaced file is worth keeping: anything but an empty regular file, which is
// what a crashed editor or a full disk leaves and would wipe an older backup of real settings.
bool holdsSomething(int folder, const std::string& name) {
  struct stat info;
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
         !S_ISREG(info.st_mode) || info.st_size > 0;
}

int keptOpen(int folder) {
  if (folder < 0) return -1;
  const int kept = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) raiseSystemError(kTooManyFiles, Operation::kOpenOutput, osError(errno));
  return kept;
}

}  // namespace

ReplacementFile::ReplacementFile(const FolderName& target, const FolderName& keptAs)
    : target_(target.name), keptAs_(keptAs.name) {
  targetFolder_ = keptOpen(target.folder);
  try {
    keptFolder_ = keptOpen(keptAs.folder);
    make();
  } catch (const NumberedError&) {
    ::close(targetFolder_);
    if (keptFolder_ >= 0) ::close(keptFolder_);
    throw;
  }
}

void ReplacementFile::make() {
  struct stat replaced;
  const bool replacesFile = checkReplaceable(targetFolder_, target_, replaced);
  removeStaleTemporaries(targetFolder_, target_);
  temporary_ = temporaryPatternBeside(target_, "/");
  int made = 0;
  {
    const SignalsHeld held;
    fd_ = makeTemporary(targetFolder_, temporary_);
    made = errno;
    if (fd_ >= 0) slot_ = noteUnfinished(targetFolder_, temporary_);
  }
  if (fd_ < 0) {
    // The file, new or one that may be written, is made in its folder, which may not be.
    if (made == EACCES || made == EPERM) {
      struct stat folder;
      const std::string why = ::fstat(targetFolder_, &folder) == 0 ? whyNotWritable(folder, made)
                                                                   : systemCause(osError(made));
      raiseError(createError(made), Operation::kOpenOutput,
                 "its folder may not be written, where the new file is made: " + why);
    }
    raiseSystemError(createError(made), Operation::kOpenOutput, osError(made));
  }
  if (replacesFile && keptFolder_ < 0) {
    keepOwnerAndPermissions(fd_, replaced);
  } else {
    ::fchmod(fd_, newFileMode());
  }
  identity_ = identityOf(fd_);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlinkat(targetFolder_, temporary_.c_str(), 0);
  if (lockHolder_ >= 0) ::close(lockHolder_);
  forget(slot_);
  if (targetFolder_ >= 0) ::close(targetFolder_);
  if (keptFolder_ >= 0) ::close(keptFolder_);
}

void ReplacementFile::write(const char* src, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd_, src, n);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) raiseError(kDiskFull, Operation::kWrite, "the disk is full");
    if (put < 0) raiseSystemError(writeError(errno), Operation::kWrite, osError(errno));
    src += put;
    n -= static_cast<size_t>(put);
  }
}

void ReplacementFile::finishWriting() {
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    raiseSystemError(writeError(errno), Operation::kClose, osError(errno));
  }
  lockHolder_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) raiseSystemError(writeError(errno), Operation::kClose, osError(errno));
}

void ReplacementFile::commit() {
  finishWriting();
  // The replaced file goes aside only now that its replacement is whole on the disk.
  if (keptFolder_ >= 0 && holdsSomething(targetFolder_, target_) &&
      ::renameat(targetFolder_, target_.c_str(), keptFolder_, keptAs_.c_str()) != 0 &&
      errno != ENOENT) {
    raiseSystemError(createError(errno), Operation::kClose, osError(errno));
  }
  const SignalsHeld held;
  if (::renameat(targetFolder_, temporary_.c_str(), targetFolder_, target_.c_str()) != 0) {
    raiseSystemError(createError(errno), Operation::kClose, osError(errno));
  }
  committed_ = true;
  forget(slot_);
  slot_ = -1;
}

void ReplacementFile::putAsideTheFileRead() {
  if (keptFolder_ < 0) {
    ::unlinkat(targetFolder_, temporary_.c_str(), 0);
    return;
  }
  if (::renameat(targetFolder_, temporary_.c_str(), keptFolder_, keptAs_.c_str()) == 0) return;
  // The file read cannot become the backup: it goes back to its place, whole.
  const int refusal = errno;
  ::renameat2(targetFolder_, temporary_.c_str(), targetFolder_, target_.c_str(), RENAME_EXCHANGE);
  if (identityAt(targetFolder_, temporary_) == identity_) {
    ::unlinkat(targetFolder_, temporary_.c_str(), 0);
  }
  committed_ = true;
  raiseSystemError(createError(refusal), Operation::kClose, osError(refusal));
}

bool ReplacementFile::placeAfterALook(const FileAsRead& read) {
  if (!holdsAsRead(targetFolder_, target_, read)) return false;
  if (keptFolder_ >= 0 && !read.identity.empty() &&
      ::renameat(targetFolder_, target_.c_str(), keptFolder_, keptAs_.c_str()) != 0) {
    raiseSystemError(createError(errno), Operation::kClose, osError(errno));
  }
  if (::renameat(targetFolder_, temporary_.c_str(), targetFolder_, target_.c_str()) != 0) {
    raiseSystemError(createError(errno), Operation::kClose, osError(errno));
  }
  return true;
}

// The names are exchanged in one step, so that no moment has the target missing and no save
// of the sysop's is replaced: then what came out is looked at, and a file that is not the one
// read goes back where it was.
bool ReplacementFile::commitInPlaceOf(const FileAsRead& read) {
  finishWriting();
  const SignalsHeld held;
  const bool placed = read.identity.empty() ? takeTheFreeName() : exchangeWith(read);
  if (!placed && identityAt(targetFolder_, temporary_) == identity_) {
    ::unlinkat(targetFolder_, temporary_.c_str(), 0);
  }
  committed_ = true;
  forget(slot_);
  slot_ = -1;
  return placed;
}

bool ReplacementFile::takeTheFreeName() {
  if (::renameat2(targetFolder_, temporary_.c_str(), targetFolder_, target_.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return true;
  }
  const int refusal = errno;
  if (refusal == EEXIST) return false;
  if (refusal == EINVAL || refusal == ENOSYS) return placeAfterALook(FileAsRead{});
  raiseSystemError(createError(refusal), Operation::kClose, osError(refusal));
}

bool ReplacementFile::exchangeWith(const FileAsRead& read) {
  if (::renameat2(targetFolder_, temporary_.c_str(), targetFolder_, target_.c_str(),
                  RENAME_EXCHANGE) != 0) {
    const int refusal = errno;
    // The file read is gone: what was written takes the free name.
    if (refusal == ENOENT) return takeTheFreeName();
    if (refusal == EINVAL || refusal == ENOSYS) return placeAfterALook(read);
    raiseSystemError(createError(refusal), Operation::kClose, osError(refusal));
  }
  // What came out may be a save in place under way (cut, and its bytes still to come).
  waitWhileAWriterHoldsIt(targetFolder_, temporary_);
  if (read.bytes.empty()) letASaveUnderWayShow();
  if (holdsAsRead(targetFolder_, temporary_, read)) {
    putAsideTheFileRead();
    return true;
  }
  // Back goes the sysop's file; what then stands at the temporary's name is dropped only where
  // it is the file this run wrote.
  ::renameat2(targetFolder_, temporary_.c_str(), targetFolder_, target_.c_str(), RENAME_EXCHANGE);
  return false;
}

void removeUnfinishedReplacements() {
  for (Slot& slot : slots) {
    if (slot.used) ::unlinkat(slot.folder, slot.name, 0);
  }
}

}  // namespace mosswick
