#include "config/config_file.h"

#include "base/error.h"

namespace mosswick {
namespace {

constexpr int kReadChannel = 1;
constexpr int kWriteChannel = 2;

constexpr const char* kDefaultsFile[] = {
    "Quillfen 808",
    "C:\\SF\\WORK",
    "C:\\SF\\DISPLAY",
    "9600",
    "BULLET1.BBS",
    "BULLET1.CLR",
    "0",
    "----------------",
    "BBS Name",
    "Where MOSSWICK.EXE are stored",
    "Where Display Files are Stored",
    "SysOps Baud Rate - LOCAL LOG ONs",
    "ASCII Bulletin Name",
    "COLOR Bulletin Name",
    "",
    "MOSSWICK.CFG will be stored in the C:\\SF\\WORK directory",
};

// A text value as the next run reads it back the same: one that holds a comma came from
// double quotes (a comma ends a value otherwise, and a quoted value holds no quote), and goes
// back in them, so that the comma does not split it and move every later value down a line.
std::string asItReadsBack(const Text& value) {
  if (value.find(',') == std::string::npos) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

}  // namespace

void checkConfig(ChannelTable& channels) {
  channels.openInput(kConfigPath, kReadChannel);
  channels.readTextItem(kReadChannel);
  channels.closeAll();
}

BulletinConfig readConfig(ChannelTable& channels) {
  channels.openInput(kConfigPath, kReadChannel);
  BulletinConfig config;
  config.bbsName = channels.readTextItem(kReadChannel);
  config.workDirectory = channels.readTextItem(kReadChannel);
  config.displayDirectory = channels.readTextItem(kReadChannel);
  config.sysopSpeed = channels.readNumberItem(kReadChannel);
  config.plainBulletinName = channels.readTextItem(kReadChannel);
  config.colourBulletinName = channels.readTextItem(kReadChannel);
  config.resumeNumber = channels.readNumberItem(kReadChannel);
  channels.closeAll();
  return config;
}

ConfigShape inspectConfig(ChannelTable& channels) {
  ConfigShape shape;
  // The reading that failed may have left the file open.
  channels.closeAll();
  try {
    channels.openInput(kConfigPath, kReadChannel);
    for (const bool number : {false, false, false, true, false, false, true}) {
      if (number) {
        channels.readNumberItem(kReadChannel);
      } else {
        channels.readTextItem(kReadChannel);
      }
      ++shape.valuesHeld;
    }
  } catch (const NumberedError&) {
    // The value that raised is not held.
  }
  channels.closeAll();
  try {
    channels.openInput(kConfigPath, kReadChannel);
    bool lineFeed = false;
    bool carriageReturn = false;
    ByteSource& bytes = channels.input(kReadChannel);
    // The first block tells: a file of settings is a few hundred bytes.
    int left = 65536;
    int c = bytes.next();
    shape.empty = c == ByteSource::kEnd;
    for (; c != ByteSource::kEnd && !carriageReturn && left-- > 0; c = bytes.next()) {
      lineFeed = lineFeed || c == '\n';
      carriageReturn = c == '\r';
    }
    shape.lineFeedsOnly = lineFeed && !carriageReturn;
  } catch (const NumberedError&) {
    // A file that cannot be read has no line ends to tell.
  }
  channels.closeAll();
  return shape;
}

void createDefaultConfig(ChannelTable& channels, const ConfigShape& replaced) {
  if (replaced.empty) {
    channels.openOutput(kConfigPath, kWriteChannel);
  } else {
    channels.openOutput(kConfigPath, kWriteChannel, kConfigBackupPath);
  }
  for (const char* line : kDefaultsFile) channels.writeLine(kWriteChannel, line);
  channels.closeAll();
}

std::optional<std::string> configSnapshot(ChannelTable& channels) {
  channels.closeAll();
  std::string bytes;
  try {
    channels.openInput(kConfigPath, kReadChannel);
    ByteSource& source = channels.input(kReadChannel);
    for (int c = source.next(); c != ByteSource::kEnd; c = source.next()) {
      bytes.push_back(static_cast<char>(c));
    }
  } catch (const NumberedError& error) {
    if (error.endsTheRun()) throw;
    channels.closeAll();
    return std::nullopt;
  }
  channels.closeAll();
  return bytes;
}

void rewriteConfig(ChannelTable& channels, const BulletinConfig& config, Single nextResumeNumber) {
  channels.openOutput(kConfigPath, kWriteChannel);
  channels.writeLine(kWriteChannel, asItReadsBack(config.bbsName));
  channels.writeLine(kWriteChannel, asItReadsBack(config.workDirectory));
  channels.writeLine(kWriteChannel, asItReadsBack(config.displayDirectory));
  channels.writeNumberLine(kWriteChannel, config.sysopSpeed);
  channels.writeLine(kWriteChannel, asItReadsBack(config.plainBulletinName));
  channels.writeLine(kWriteChannel, asItReadsBack(config.colourBulletinName));
  channels.writeNumberLine(kWriteChannel, nextResumeNumber);
}

}  // namespace mosswick
