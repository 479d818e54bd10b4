/*
 * Decides from owners and mode bits whether a walk that began as root may go on, must stop, or
 * must first become another user. A walk object starts in a mode chosen from the effective user,
 * and meet() is the one method that changes it, to own rights once an identity is taken. From then
 * on the checks that look at that mode return at once. Two variables outlive the walk objects and
 * hold for the whole process: the user taken and the missing work folder. Refusals go through one
 * function that does not return, so code after a refusal can rely on the condition having held.
 */
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/walk_rights.h"

namespace mosswick {
namespace {

constexpr uid_t kRoot = 0;
constexpr mode_t kGroupOrOthersWrite = S_IWGRP | S_IWOTH;

constexpr const char* kRootAloneRule =
    "a run as root follows only names that nobody but root can change, and ";
constexpr const char* kEnteringRule =
    "a run as root follows only names that root or one user alone can change, and ";
constexpr const char* kStopped = "; the run stopped there";

// Set once, by the board entry of a run that found no work folder: 8.
bool noBoardEntered = false;
// Set once, where the run took a user's identity: 4.
std::optional<uid_t> takenByThisRun;

// The directory test matters because a symbolic link commonly reports mode 0777, which says
// nothing about who may change it. For folders, 0775 gives true, while 1777 gives false because of
// the sticky bit.
bool othersMayChangeItsNames(const struct stat& folder) {
  return S_ISDIR(folder.st_mode) && (folder.st_mode & kGroupOrOthersWrite) != 0 &&
         (folder.st_mode & S_ISVTX) == 0;
}

[[noreturn]] void refuse(Operation operation, const std::string& why) {
  refuseTheRun(kPermissionDenied, operation, why);
}

[[noreturn]] void cannotTake(uid_t user, const std::string& where, const char* step) {
  // The text is copied before the message is built, since later calls may change errno.
  const std::string cause = std::strerror(errno);
  refuse(Operation::kOpenInput, "a run as root cannot take the rights of user " +
                                    std::to_string(user) + ", the owner of " + where + " (" + step +
                                    "): " + cause);
}

// The user's identity, as a login gives it: the groups of a user the system knows; for one it
// does not know, no supplementary group and the group of its own number alone. `met` is the
// folder or link of the user's where it is taken.
void takeIdentity(const struct stat& met, const std::string& where) {
  const uid_t user = met.st_uid;
  const passwd* entry = ::getpwuid(user);
  gid_t group = met.st_gid;
  if (entry != nullptr) {
    // For a known user the group comes from the user's entry, and the folder's group no longer
    // counts.
    group = entry->pw_gid;
    if (::initgroups(entry->pw_name, group) != 0) cannotTake(user, where, "supplementary groups");
  } else {
    // Any group could stand on the folder (one made in a set-group-ID folder takes that
    // folder's): only the group of the user's own number, as a user's private group is, is
    // surely that user's to have.
    if (group != user) {
      // For example, unknown user 1005 passes here with a folder of group 1005, but is refused
      // with one of group 100.
      refuse(Operation::kOpenInput,
             where + ": its owner, user " + std::to_string(user) +
                 ", is not known to the system, and a run as root gives such a user only the "
                 "group of its own number, not group " +
                 std::to_string(group) +
                 "; give the user an entry in the system's users, or the folder group " +
                 std::to_string(user));
    }
    // A group the system names is some other purpose's, whatever its number.
    const struct group* named = ::getgrgid(group);
    if (named != nullptr) {
      refuse(Operation::kOpenInput,
             where + ": its owner, user " + std::to_string(user) +
                 ", is not known to the system, and its group " + std::to_string(group) +
                 " is the system's group " + named->gr_name +
                 ", which is no group of that user's by its number alone; give the user an "
                 "entry in the system's users");
    }
    // Without this the process would keep the supplementary groups it had as root.
    if (::setgroups(0, nullptr) != 0) cannotTake(user, where, "supplementary groups");
  }
  // Groups come before the user: once setuid has given up root, the process may no longer change
  // them freely.
  if (::setgid(group) != 0) cannotTake(user, where, "group");
  if (::setuid(user) != 0) cannotTake(user, where, "user");
  // The last test tries to become root again and must fail, which shows that no saved root
  // identity is left to return to.
  const bool taken = ::getuid() == user && ::geteuid() == user && ::getgid() == group &&
                     ::getegid() == group && ::setuid(kRoot) != 0;
  if (!taken) {
    // The comparisons set no errno, so one is given for the message.
    errno = EPERM;
    cannotTake(user, where, "root's rights stayed");
  }
}

}  // namespace

WalkRights WalkRights::ofThisProcess() {
  return WalkRights(::geteuid() == kRoot ? Mode::kRootAlone : Mode::kOwnRights);
}

WalkRights WalkRights::enteringTheBoard() {
  return WalkRights(::geteuid() == kRoot ? Mode::kEnteringTheBoard : Mode::kOwnRights);
}

void WalkRights::meet(const struct stat& met, const std::string& where) {
  if (mode_ == Mode::kOwnRights) return;
  const char* rule = mode_ == Mode::kRootAlone ? kRootAloneRule : kEnteringRule;
  // This comes before the owner test, so even root's own folder with mode 0775 is refused.
  if (othersMayChangeItsNames(met)) {
    refuse(Operation::kOpenInput,
           rule + where + " may be written by users other than its owner" + kStopped);
  }
  if (met.st_uid == kRoot) return;
  if (mode_ == Mode::kRootAlone) {
    refuse(Operation::kOpenInput,
           rule + where + " belongs to user " + std::to_string(met.st_uid) + kStopped);
  }
  // Returns only when the identity has fully changed, so the records below never name a user whose
  // rights were not taken.
  takeIdentity(met, where);
  takenByThisRun = met.st_uid;
  mode_ = Mode::kOwnRights;
  takenAt_ = where;
}

void WalkRights::meetUnknown(const std::string& why) {
  if (mode_ == Mode::kOwnRights) return;
  refuse(Operation::kOpenInput,
         (mode_ == Mode::kRootAlone ? kRootAloneRule : kEnteringRule) + why + kStopped);
}

void WalkRights::actIn(int folder, const std::string& where, Operation operation) const {
  // Tested before the mode, so it binds runs with a user's own rights too.
  if (noBoardEntered) {
    refuse(operation, where +
                          " has appeared while the run went on without its turn, which it could "
                          "not take at its start: no work folder was there" +
                          kStopped);
  }
  if (mode_ == Mode::kOwnRights) return;
  struct stat info;
  // A failed fstat falls through to the refusal: what cannot be checked counts as writable by
  // others.
  if (::fstat(folder, &info) == 0 && (info.st_mode & kGroupOrOthersWrite) == 0) return;
  refuse(operation,
         "a run as root opens names only in folders that nobody but root can change, and " + where +
             " may be written by users other than root" + kStopped);
}

void WalkRights::read(int file, const std::string& where) const {
  if (mode_ == Mode::kOwnRights) return;
  struct stat info;
  // The owner is tested as well as the mode, since an owner can write the file or change its mode:
  // 0644 passes for root's file only.
  if (::fstat(file, &info) == 0 && info.st_uid == kRoot &&
      (info.st_mode & kGroupOrOthersWrite) == 0) {
    return;
  }
  refuse(Operation::kOpenInput,
         "a run as root reads only files that nobody but root can change, and " + where +
             " may be written by users other than root" + kStopped);
}

void WalkRights::choose(const struct stat& folder, int matching, const std::string& where,
                        std::string_view name) const {
  // Sticky folders count here, unlike in meet(): root's folder of mode 1777 passes there, yet two
  // matching entries in it, such as one in capitals and one in small letters, refuse the run.
  if (mode_ == Mode::kOwnRights || matching < 2 || !othersMayWrite(folder)) return;
  refuse(Operation::kOpenInput,
         std::string(mode_ == Mode::kRootAlone ? kRootAloneRule : kEnteringRule) + where +
             ", which users other than its owner may write, has " + std::to_string(matching) +
             " entries that stand for " + std::string(name) +
             ", spelt in other cases, and any of them may be another user's" + kStopped);
}

bool WalkRights::othersMayWrite(const struct stat& folder) {
  return (folder.st_mode & kGroupOrOthersWrite) != 0;
}

void WalkRights::enteredNoBoard() {
  noBoardEntered = true;
}

std::optional<uid_t> WalkRights::userTaken() {
  return takenByThisRun;
}

std::string userName(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  // The name is copied into the result, because a later getpwuid call may overwrite the entry.
  if (entry != nullptr) return entry->pw_name;
  return std::to_string(user);
}

}  // namespace mosswick
