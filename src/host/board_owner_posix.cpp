/*
 * Gives up root for the owner of a work directory before a run opens anything there. One stat
 * supplies the owner, group and mode, boardRights picks keep, take or refuse from them, and
 * takeIdentity makes the switch. Every failure ends in a raised error through refuse.
 */
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "host/board_owner.h"

namespace mosswick {
namespace {

[[noreturn]] void refuse(const std::string& reason) {
  raiseError(kPermissionDenied, Operation::kOpenInput, reason + "; nothing was touched");
}

[[noreturn]] void cannotTake(uid_t owner, const std::string& workDirectory, const char* step) {
  // Copied first, since the string building and conversions that follow may change errno.
  const std::string cause = std::strerror(errno);
  refuse("cannot take the rights of user " + std::to_string(owner) + ", the owner of " +
         workDirectory + " (" + step + "): " + cause);
}

// The owner's login group and groups when the system knows the user, else the directory's
// group alone.
void takeIdentity(uid_t owner, gid_t directoryGroup, const std::string& workDirectory) {
  const passwd* entry = ::getpwuid(owner);
  const gid_t group = entry != nullptr ? entry->pw_gid : directoryGroup;
  // Groups come first and the user last: once setuid has given up root, the group calls would no
  // longer be permitted.
  const int grouped =
      entry != nullptr ? ::initgroups(entry->pw_name, group) : ::setgroups(1, &group);
  if (grouped != 0) cannotTake(owner, workDirectory, "supplementary groups");
  if (::setgid(group) != 0) cannotTake(owner, workDirectory, "group");
  if (::setuid(owner) != 0) cannotTake(owner, workDirectory, "user");
  // Regaining root has to fail: a setuid(0) that succeeds shows the process can still return to
  // root.
  const bool taken = ::getuid() == owner && ::geteuid() == owner && ::getgid() == group &&
                     ::getegid() == group && ::setuid(0) != 0;
  if (!taken) {
    // The calls above may all have succeeded and left errno meaningless, so the message gets a
    // fitting cause.
    errno = EPERM;
    cannotTake(owner, workDirectory, "root's rights stayed");
  }
}

}  // namespace

void actAsBoardOwner(const std::string& workDirectory) {
  struct stat info;
  if (workDirectory.empty() || ::stat(workDirectory.c_str(), &info) != 0) return;
  switch (boardRights(::geteuid(), info.st_uid, info.st_mode)) {
    case BoardRights::kKeep:
      return;
    case BoardRights::kTakeOwners:
      takeIdentity(info.st_uid, info.st_gid, workDirectory);
      return;
    case BoardRights::kRefuse:
      refuse(workDirectory + " belongs to root and other users may write it; a run as root " +
             "does not act in it");
  }
}

}  // namespace mosswick
