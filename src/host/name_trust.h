#pragma once

namespace mosswick {

// Which names a run follows. With the rights of the user it acts as, any: a planted name leads
// only where that user could go anyway. A run that keeps root's rights follows only names that
// nobody but root can change: every folder and link on the way root's, every folder on the way
// root's alone to write or sticky, the folder of the name root's alone to write (POSIX; Windows
// gives no run such rights).
enum class NameTrust { kAnyName, kRootsNamesOnly };

}  // namespace mosswick
