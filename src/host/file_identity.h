#pragma once

#include <sys/types.h>

#include <string>

#include "base/file_system.h"

namespace mosswick {

// A file's permission bits as the sysop writes them for chmod: "0644".
std::string modeText(mode_t mode);

// Which file a handle or a name is on the host (POSIX): its device and index there, the same
// however it is reached and another for a file saved in its place.
std::string identityOf(int fd);
// The identity of the entry `name` of the folder, not following a link; empty where none is.
std::string identityAt(int folder, const std::string& name);
// Whether the entry `name` of the folder is the file as read: that file, holding those bytes
// still (a save in place keeps the file and changes its bytes); for a file read as missing,
// whether none is there still.
bool holdsAsRead(int folder, const std::string& name, const FileAsRead& read);

// Waits while another program holds the entry `name` of the folder open for writing, as an
// editor or `cat >` does that saves it in place (five seconds at most): a file found so may be
// a save under way, whose bytes are still to come.
void waitWhileAWriterHoldsIt(int folder, const std::string& name);

}  // namespace mosswick
