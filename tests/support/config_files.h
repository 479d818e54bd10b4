#pragma once

#include <string>

#include "support/crlf.h"

namespace mosswick::testing {

// The DOS paths of the files of a board with the default settings.
inline constexpr const char* kConfig = "C:\\SF\\WORK\\MOSSWICK.CFG";
inline constexpr const char* kBackup = "C:\\SF\\WORK\\MOSSWICK.BAK";
inline constexpr const char* kLog = "C:\\SF\\WORK\\CALLERS.LOG";
inline constexpr const char* kPlain = "C:\\SF\\DISPLAY\\BULLET1.BBS";
inline constexpr const char* kColour = "C:\\SF\\DISPLAY\\BULLET1.CLR";

// The seven value lines that a rewrite leaves with the default settings.
inline std::string valuesFile(const std::string& resume, const std::string& speed = " 9600 ") {
  return crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", speed, "BULLET1.BBS",
               "BULLET1.CLR", resume});
}

// The sixteen lines of the defaults file with its legend.
inline std::string defaultsFile() {
  return crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "9600", "BULLET1.BBS",
               "BULLET1.CLR", "0", "----------------", "BBS Name", "Where MOSSWICK.EXE are stored",
               "Where Display Files are Stored", "SysOps Baud Rate - LOCAL LOG ONs",
               "ASCII Bulletin Name", "COLOR Bulletin Name", "",
               "MOSSWICK.CFG will be stored in the C:\\SF\\WORK directory"});
}

}  // namespace mosswick::testing
