#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace mosswick {

// The rights with which a walk of the host's names goes on (POSIX), checked at each folder and
// link it meets and at each folder where it opens, makes, renames or removes a name. A name is
// "controlled" by whoever may change what it leads to: a folder or link by its owner, and every
// entry of a folder that users other than its owner may write, without the sticky bit, by all
// of them.
//
// 1. A run not started as root walks with its own rights and follows every name: a planted
//    name leads it only where its user could go anyway.
// 2. A run as root walks as root while every folder and link it meets is root's alone: root's,
//    in folders that nobody else may write (not group- or other-writable, or sticky with the
//    entry itself root's). In a sticky folder that others may write, the entry that stands for
//    a DOS name must be the only one that matches it ignoring case: another user's entry spelt
//    otherwise could stand in for the board's (70).
// 3. A folder on the way that several users may change (group- or other-writable, not sticky)
//    refuses the run as root: 70, "… may be written by users other than its owner".
// 4. At the first folder or link another user controls, the walk that enters the board takes
//    that user's identity, as a login gives it, before it opens, lists or follows any name
//    there; the rest of the way is walked with that user's rights, so that whatever the run
//    does or says after it is what that user could do or learn alone. Root never reads a link,
//    looks up a name or lists a folder that another user controls.
// 5. Any later walk of a run that kept root (a board whose whole way is root's alone) refuses
//    such a folder or link: 70, "… belongs to user N".
// 6. A run that kept root opens, makes, renames or removes a name only in a folder that nobody
//    but root may write, sticky or not, and reads only files that root alone may write (the
//    settings say where it writes): 70 otherwise.
// 7. A name that is missing is missing, for root as for every user: 53 or 76, as the walk
//    meets it. 70 never stands for a missing name.
// 8. A run that found no work folder when it entered its board holds no turn: a name it comes
//    to open or make later, in a folder that has appeared since, refuses the run (70), so that
//    no run acts on its board without its turn.
//
// The board entry checks one thing more when its walk ends: the work folder belongs to the user
// whose identity the walk took (70 otherwise, naming both users).
class WalkRights {
 public:
  // The rights of the process as it is now: its own (1), or root's alone (2, 3, 5, 6).
  static WalkRights ofThisProcess();
  // The walk of a run as root into its board, which takes a user's identity where 4 says.
  static WalkRights enteringTheBoard();

  // A folder (as opened) or a link (as it stands) that the walk meets at `where`, before it
  // looks up a name in it or reads it; refuses the run or takes an identity as 2 to 5 say.
  void meet(const struct stat& met, const std::string& where);
  // A stretch of the way that cannot be looked at, and why: nothing but a walk with a user's
  // own rights goes on past it.
  void meetUnknown(const std::string& why);
  // The folder where a name is opened, made, renamed or removed, with the operation that does
  // it: 6 and 8.
  void actIn(int folder, const std::string& where, Operation operation) const;
  // A file opened for reading at `where`: 6.
  void read(int file, const std::string& where) const;
  // How many entries of the folder at `where` stand for the DOS name: 2.
  void choose(const struct stat& folder, int matching, const std::string& where,
              std::string_view name) const;
  // Whether the folder is one that users other than its owner may write, sticky or not.
  static bool othersMayWrite(const struct stat& folder);
  // A run that entered no board, because its work folder was not there: 8.
  static void enteredNoBoard();
  // The user whose identity a run started as root took, for the lines that say with whose
  // rights a file was refused; nothing for a run that took none.
  static std::optional<uid_t> userTaken();

  // Whether the walk goes on with root's rights.
  bool isRoot() const { return mode_ != Mode::kOwnRights; }
  // Where the walk took the identity of userTaken(); empty where it took none.
  const std::string& takenAt() const { return takenAt_; }

 private:
  enum class Mode { kOwnRights, kRootAlone, kEnteringTheBoard };
  explicit WalkRights(Mode mode) : mode_(mode) {}

  Mode mode_;
  std::string takenAt_;
};

// A user as the sysop names it: its login name where the system knows one, else its number.
std::string userName(uid_t user);

}  // namespace mosswick
