#pragma once

#include <string>

namespace mosswick {

// The rights a run acts with. A run started as root takes the identity of the user that owns
// the board's work directory (supplementary groups, group, user, in that order, each checked)
// before it opens anything of the board, so that every check the system makes is that user's,
// whatever names are planted in the board's directories, and the files it makes belong to the
// board. A work directory that root owns keeps the run as root, unless users other than root
// may write it (group or others, without the sticky bit): then any of them could plant names
// there that root would follow, and the run is refused. Raises error 70 with the reason when
// the run is refused or the identity cannot be taken; then nothing was touched. A directory
// that cannot be looked at leaves the rights as they are: the run then meets its error itself.
// Nothing happens on Windows, where no run has such rights.
void actAsBoardOwner(const std::string& workDirectory);

// What a run does about its rights, from its own effective user and the work directory's owner
// and permission bits.
enum class BoardRights { kKeep, kTakeOwners, kRefuse };
inline BoardRights boardRights(unsigned runUser, unsigned owner, unsigned mode) {
  constexpr unsigned kRoot = 0;
  constexpr unsigned kGroupOrOthersWrite = 0022;
  constexpr unsigned kSticky = 01000;
  if (runUser != kRoot) return BoardRights::kKeep;
  if (owner != kRoot) return BoardRights::kTakeOwners;
  if ((mode & kGroupOrOthersWrite) != 0 && (mode & kSticky) == 0) return BoardRights::kRefuse;
  return BoardRights::kKeep;
}

}  // namespace mosswick
