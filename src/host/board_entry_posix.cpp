#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "config/config_file.h"
#include "host/board_entry.h"
#include "host/described_failure.h"

namespace mosswick {
namespace {

constexpr uid_t kRoot = 0;

// The work folder as the sysop knows it: its DOS path and the host path it maps to.
std::string describedWorkFolder(const std::string& hostPath) {
  return std::string(kConfigDirectory) + (hostPath.empty() ? "" : " (" + hostPath + ")");
}

[[noreturn]] void refuse(const std::string& hostPath, const std::string& reason) {
  raiseError(kPermissionDenied, Operation::kOpenInput,
             describedWorkFolder(hostPath) + ": " + reason + "; nothing was touched");
}

// The work folder opened by a run as root, or its refusal: a folder that cannot be looked at
// leaves no owner to take, and root's rights are never kept for want of one.
OpenFolder openWorkFolderAsRoot(const EnvironmentLookup& environment) {
  try {
    return openDosFolder(kConfigDirectory, environment, Operation::kOpenInput, NameTrust::kAnyName);
  } catch (const NumberedError& error) {
    const std::string cause =
        error.detail().empty() ? lowerFirst(errorMessage(error.code())) : error.detail();
    refuse(error.hostPath(),
           "a run as root cannot open the work folder to learn whose it is (" + cause + ")");
  }
}

[[noreturn]] void cannotTake(uid_t owner, const std::string& hostPath, const char* step) {
  const std::string cause = std::strerror(errno);
  refuse(hostPath, "cannot take the rights of user " + std::to_string(owner) +
                       ", the owner of the work folder (" + step + "): " + cause);
}

// The owner's identity, as a login gives it: the groups of a user the system knows; for one it
// does not know, no supplementary group and the group of its own number alone.
void takeIdentity(uid_t owner, gid_t folderGroup, const std::string& hostPath) {
  const passwd* entry = ::getpwuid(owner);
  gid_t group = folderGroup;
  if (entry != nullptr) {
    group = entry->pw_gid;
    if (::initgroups(entry->pw_name, group) != 0) {
      cannotTake(owner, hostPath, "supplementary groups");
    }
  } else {
    // Any group could stand on the folder (one made in a set-group-ID folder takes that
    // folder's): only the group of the user's own number, as a user's private group is, is
    // surely that user's to have.
    if (folderGroup != owner) {
      refuse(hostPath, "its owner, user " + std::to_string(owner) +
                           ", is not known to the system, and a run as root gives such a user "
                           "only the group of its own number, not group " +
                           std::to_string(folderGroup) +
                           "; give the user an entry in the system's users, or the folder group " +
                           std::to_string(owner));
    }
    if (::setgroups(0, nullptr) != 0) cannotTake(owner, hostPath, "supplementary groups");
  }
  if (::setgid(group) != 0) cannotTake(owner, hostPath, "group");
  if (::setuid(owner) != 0) cannotTake(owner, hostPath, "user");
  const bool taken = ::getuid() == owner && ::geteuid() == owner && ::getgid() == group &&
                     ::getegid() == group && ::setuid(kRoot) != 0;
  if (!taken) {
    errno = EPERM;
    cannotTake(owner, hostPath, "root's rights stayed");
  }
}

}  // namespace

BoardEntry::BoardEntry(const EnvironmentLookup& environment, std::chrono::milliseconds wait,
                       const RunLock::Waiting& waiting) {
  if (::geteuid() != kRoot) {
    // Its own rights are all a run of another user has; a work folder it cannot open is met
    // where the run's rules route it.
    std::optional<OpenFolder> work;
    try {
      work.emplace(
          openDosFolder(kConfigDirectory, environment, Operation::kOpenInput, NameTrust::kAnyName));
    } catch (const NumberedError&) {
      return;
    }
    turn_.emplace(work->fd(), describedWorkFolder(work->path()), wait, waiting);
    return;
  }
  const OpenFolder decided = openWorkFolderAsRoot(environment);
  const std::string& hostPath = decided.path();
  struct stat info;
  if (::fstat(decided.fd(), &info) != 0) {
    refuse(hostPath,
           std::string("a run as root cannot look at the work folder: ") + std::strerror(errno));
  }
  if (info.st_uid == kRoot) {
    const std::string distrust = decided.distrustOfItsNames();
    if (!distrust.empty()) {
      refuse(hostPath,
             "the work folder is root's, and a run as root acts only where nobody but "
             "root can change a name, but " +
                 distrust +
                 "; give the board to its user (chown -R), and let nobody but root write the "
                 "folders above it");
    }
    trust_ = NameTrust::kRootsNamesOnly;
    turn_.emplace(decided.fd(), describedWorkFolder(hostPath), wait, waiting);
    return;
  }
  // Only root and the owner may have laid the way to the folder: else another user could lead
  // root to the folder of any user it likes and have the run act as that one.
  const std::string distrust = decided.trail().distrustFor(info.st_uid);
  if (!distrust.empty()) {
    refuse(hostPath, "the work folder is user " + std::to_string(info.st_uid) +
                         "'s, and a run as root takes its rights only when nobody but root and "
                         "that user can change a name on the way to it, but " +
                         distrust);
  }
  takeIdentity(info.st_uid, info.st_gid, hostPath);
  turn_.emplace(decided.fd(), describedWorkFolder(hostPath), wait, waiting);
  std::optional<OpenFolder> again;
  try {
    again.emplace(
        openDosFolder(kConfigDirectory, environment, Operation::kOpenInput, NameTrust::kAnyName));
  } catch (const NumberedError&) {
  }
  if (!again || !again->isSameFolderAs(decided)) {
    refuse(hostPath, "the work folder is no longer the folder of user " +
                         std::to_string(info.st_uid) + " whose rights the run took");
  }
}

}  // namespace mosswick
