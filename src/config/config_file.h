#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "config/bulletin_config.h"

namespace mosswick {

// The fixed place of the configuration file, whatever the current directory or its contents.
inline constexpr const char* kConfigPath = "C:\\SF\\WORK\\MOSSWICK.CFG";
// The directory of the configuration file, which holds the board's lock.
inline constexpr const char* kConfigDirectory = "C:\\SF\\WORK";
// Where a configuration replaced by the defaults is kept.
inline constexpr const char* kConfigBackupPath = "C:\\SF\\WORK\\MOSSWICK.BAK";

// The configuration file as it stands, read once, whole (again where it changed while it was
// read): every value the run takes comes from these bytes, and whatever replaces the file later
// replaces it only where it is still this one. Raises the error of a file that cannot be opened
// or read.
FileAsRead readConfigFile(FileSystem& fileSystem);

// The seven values of the bytes read; fewer values, or a number beyond the single range, raise
// an error.
BulletinConfig readConfig(const std::string& bytes);

// Notes for the sysop on the values read: the number values (the speed, the resume number) that
// hold text beyond a number, each saying what it read, and a line that held more than one value
// (an unquoted comma), which moves every later value down a line. The values stay as read. Each
// note begins with the file as `shownAs` names it.
std::vector<std::string> configNotes(const std::string& bytes, const std::string& shownAs);

// Whether a value line of the bytes held more than one value: then the sysop's file is kept as
// the backup when the rewrite replaces it.
bool valuesMovedDown(const std::string& bytes);

// What a configuration that could not be taken holds: how many of the seven values read in
// turn, and whether its lines end in a line feed alone, as an editor of another system writes
// them (the host reads such a file as one item). Only for the notice of its replacement.
struct ConfigShape {
  int valuesHeld = 0;
  bool lineFeedsOnly = false;
  // Read, and holding no settings: nothing but blanks, line ends, NULs, end-of-file marks, form
  // feeds, vertical tabs and a UTF-8 byte order mark (or no byte): nothing worth keeping as the
  // backup.
  bool empty = false;
};
inline constexpr int kConfigValues = 7;
ConfigShape inspectConfig(const std::string& bytes);

// Writes the sixteen lines of the defaults file in the place of the file as read (nothing where
// it could not be read); that file is kept as the backup unless it holds no settings (then an
// older backup, the last copy of real settings, stays as it was). False where the sysop saved
// another file there meanwhile, which is then left as it is.
bool createDefaultConfig(FileSystem& fileSystem, const std::optional<FileAsRead>& replaced,
                         const ConfigShape& shape);

// Writes the seven value lines with the next resume number, each text value so that the next
// run reads it back the same, into a new file that the caller puts in the place of the file as
// read (OutputFile::commitInPlaceOf) at the run's end; with `keepTheFileRead`, the file read
// becomes the backup then.
std::unique_ptr<OutputFile> rewriteConfig(FileSystem& fileSystem, const BulletinConfig& config,
                                          Single nextResumeNumber, bool keepTheFileRead);

}  // namespace mosswick
