#pragma once

#include <windows.h>

#include <string>

#include "base/file_system.h"

namespace mosswick {

// Which file a handle is on Windows: its volume and index there, the same however it is reached
// and another for a file saved in its place; empty when it cannot be told.
std::string identityOf(HANDLE file);
// The identity of the file at the path; empty where none is, or it cannot be opened.
std::string identityAt(const std::string& path);
// Whether the file at the path is the file as read: that file, holding those bytes still; for a
// file read as missing, whether none is there still.
bool holdsAsRead(const std::string& path, const FileAsRead& read);

// Waits while another program holds the file open for writing, as an editor that saves it in
// place does (five seconds at most): a file found so may be a save under way.
void waitWhileAWriterHoldsIt(const std::string& path);

}  // namespace mosswick
