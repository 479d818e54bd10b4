#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/channel_table.h"
#include "config/bulletin_config.h"

namespace mosswick {

// The fixed place of the configuration file, whatever the current directory or its contents.
inline constexpr const char* kConfigPath = "C:\\SF\\WORK\\MOSSWICK.CFG";
// The directory of the configuration file; runs of one board take turns by locking it.
inline constexpr const char* kConfigDirectory = "C:\\SF\\WORK";
// Where a configuration replaced by the defaults is kept.
inline constexpr const char* kConfigBackupPath = "C:\\SF\\WORK\\MOSSWICK.BAK";

// Notes for the sysop on the number values of the file just read (the speed, the resume
// number) that hold text beyond a number, each saying what it read: the value stays as read.
std::vector<std::string> configNumberNotes(ChannelTable& channels);

// Opens the file and reads its first value, so that a missing or empty file fails here.
void checkConfig(ChannelTable& channels);

// Reads the seven values; fewer values, or a number beyond the single range, raise an error.
BulletinConfig readConfig(ChannelTable& channels);

// What a configuration that could not be taken holds: how many of the seven values read in
// turn, and whether its lines end in a line feed alone, as an editor of another system writes
// them (the host reads such a file as one item). Only for the notice of its replacement.
struct ConfigShape {
  int valuesHeld = 0;
  bool lineFeedsOnly = false;
  // Read and found to hold nothing before its end but blanks, line ends and NULs (or no byte,
  // or an end-of-file mark first): nothing worth keeping as the backup.
  bool empty = false;
};
inline constexpr int kConfigValues = 7;
ConfigShape inspectConfig(ChannelTable& channels);

// Writes the sixteen lines of the defaults file as a new file; the file it replaces, whatever it
// holds and whether or not it could be read, is kept as the backup, unless it holds nothing
// before its end but blanks and line ends (or NULs, as a power cut leaves, or an end-of-file
// mark alone, as DOS editors leave): then an older backup, the last copy of real settings,
// stays as it was.
void createDefaultConfig(ChannelTable& channels, const ConfigShape& replaced);

// The bytes of the configuration file as they stand (its first 64 KiB, up to its end-of-file
// mark), to tell what a file that could not be taken holds, and at the rewrite whether the
// sysop saved another while the run went on; nothing when it cannot be read.
std::optional<std::string> configSnapshot(ChannelTable& channels);

// Writes the seven value lines with the next resume number; the file stays open until the end.
void rewriteConfig(ChannelTable& channels, const BulletinConfig& config, Single nextResumeNumber);

}  // namespace mosswick
