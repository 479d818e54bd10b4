#include <sys/stat.h>

#include "config/config_file.h"
#include "host/board_entry.h"
#include "host/described_failure.h"
#include "host/file_identity.h"
#include "host/walk_rights.h"

namespace mosswick {
namespace {

// The work folder as the sysop knows it: its DOS path and the host path it maps to.
std::string describedWorkFolder(const std::string& hostPath) {
  return std::string(kConfigDirectory) + " (" + hostPath + ")";
}

// A run as root that took a user's rights on the way acts for that user's board alone: another
// user's work folder reached through that user's names would have the run act for the one with
// the rights of the other.
void refuseAnotherUsersBoard(const OpenFolder& work, uid_t user, const std::string& takenAt) {
  struct stat info;
  if (::fstat(work.fd(), &info) == 0 && info.st_uid == user) return;
  const std::string taken = userName(user);
  const std::string owner = userName(info.st_uid);
  const std::string remedy =
      info.st_uid == 0
          ? "a board of root's is run as root only where nobody else can change a name on the "
            "way to it: move it out of user " +
                taken + "'s folders, or give it to user " + taken + " (chown -R)"
          : "run it as user " + owner + ", from that user's crontab (crontab -u " + owner + " -e)";
  refuseTheRun(kPermissionDenied, Operation::kOpenInput,
               describedWorkFolder(work.path()) + ": the way to the board passes " + takenAt +
                   ", user " + taken + "'s, and the board is user " + owner + "'s: " + remedy +
                   "; nothing was touched");
}

// The turn is the locked folder's: a work folder that another took the place of meanwhile (while
// the run waited, or between its opening and its lock) would have the run act in a folder whose
// runs it does not take turns with.
void refuseAnotherFolderThanTheLocked(const OpenFolder& locked,
                                      const EnvironmentLookup& environment) {
  WalkRights rights = WalkRights::ofThisProcess();
  std::string now;
  try {
    now = identityOf(
        openDosFolder(kConfigDirectory, environment, Operation::kOpenInput, rights).fd());
  } catch (const NumberedError&) {
    // Gone: no folder is the locked one.
  }
  if (now == identityOf(locked.fd())) return;
  refuseTheRun(kPermissionDenied, Operation::kOpenInput,
               describedWorkFolder(locked.path()) +
                   ": another folder took the work folder's place while the run took its turn; "
                   "nothing was touched");
}

}  // namespace

BoardEntry::BoardEntry(const EnvironmentLookup& environment, std::chrono::milliseconds wait,
                       const RunLock::Waiting& waiting) {
  WalkRights rights = WalkRights::enteringTheBoard();
  std::optional<OpenFolder> work;
  try {
    work.emplace(describingFailures(kConfigDirectory, "", [&] {
      return openDosFolder(kConfigDirectory, environment, Operation::kOpenInput, rights);
    }));
  } catch (const NumberedError&) {
    // No board is there to take a turn at: the run meets the missing folder where its rules
    // route it, with the rights the walk left it, and acts nowhere without its turn.
    WalkRights::enteredNoBoard();
    return;
  }
  if (const std::optional<uid_t> user = WalkRights::userTaken()) {
    refuseAnotherUsersBoard(*work, *user, rights.takenAt());
  }
  describingFailures(kConfigDirectory, work->path(),
                     [&] { rights.actIn(work->fd(), work->reachedAs(), Operation::kOpenInput); });
  turn_.emplace(work->fd(), describedWorkFolder(work->path()), wait, waiting);
  refuseAnotherFolderThanTheLocked(*work, environment);
}

}  // namespace mosswick
