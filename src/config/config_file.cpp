#include "config/config_file.h"

#include "base/error.h"
#include "base/number_text.h"
#include "base/numeric_value.h"

namespace mosswick {
namespace {

constexpr int kReadChannel = 1;
constexpr int kWriteChannel = 2;
// A file of settings is a few hundred bytes: its first block tells what it is, and whether the
// sysop changed it.
constexpr size_t kBytesLookedAt = 65536;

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

// Whether a number value holds text beyond the forms of a number ("fast", "96OO"): it reads as
// far as it is a number, which the sysop may not have meant. The forms: digits with a sign, a
// point and an exponent (E or D), a type mark behind them, or "&H" hexadecimal and "&O" or "&"
// octal digits.
bool holdsOtherText(std::string_view text) {
  const auto only = [&](size_t from, std::string_view allowed) {
    return text.find_first_not_of(allowed, from) == std::string_view::npos;
  };
  if (!text.empty() && text.front() == '&') {
    const bool hex = text.size() > 1 && (text[1] == 'H' || text[1] == 'h');
    const bool octal = text.size() > 1 && (text[1] == 'O' || text[1] == 'o');
    return hex ? !only(2, "0123456789ABCDEFabcdef") : !only(octal ? 2 : 1, "01234567");
  }
  return !only(0, "0123456789+-.EeDd!#%&");
}

// What a number value read as, for a notice where it holds other text.
std::optional<std::string> numberValueNote(const Text& text, int line, const char* meaning) {
  if (!holdsOtherText(text)) return std::nullopt;
  return std::string(kConfigPath) + ": value " + std::to_string(line) + ", " + meaning +
         ", reads \"" + std::string(text) + "\" as" + std::string(numberText(numericValue(text)));
}

}  // namespace

std::vector<std::string> configNumberNotes(ChannelTable& channels) {
  std::vector<std::string> notes;
  channels.closeAll();
  try {
    channels.openInput(kConfigPath, kReadChannel);
    for (int line = 1; line <= 3; ++line) channels.readTextItem(kReadChannel);
    const Text speed = channels.readNumberItemText(kReadChannel);
    for (int line = 5; line <= 6; ++line) channels.readTextItem(kReadChannel);
    const Text resume = channels.readNumberItemText(kReadChannel);
    for (const auto& note : {numberValueNote(speed, 4, "the sysop's speed"),
                             numberValueNote(resume, 7, "the resume number")}) {
      if (note) notes.push_back(*note);
    }
  } catch (const NumberedError&) {
    // It was read a moment ago; what cannot be read again now has nothing to note.
  }
  channels.closeAll();
  return notes;
}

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
  // A file that cannot be read has no line ends to tell.
  if (const std::optional<std::string> start = configSnapshot(channels)) {
    const size_t firstLineEnd = start->find_first_of("\r\n");
    shape.lineFeedsOnly = firstLineEnd != std::string::npos && (*start)[firstLineEnd] == '\n' &&
                          start->find('\r') == std::string::npos;
    // Blanks, line ends and the NULs of a file a power cut left are no settings to keep.
    shape.empty = start->find_first_not_of(std::string(" \t\r\n\0", 5)) == std::string::npos;
  }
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
    for (int c = source.next(); c != ByteSource::kEnd && bytes.size() < kBytesLookedAt;
         c = source.next()) {
      bytes.push_back(static_cast<char>(c));
    }
  } catch (const NumberedError&) {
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
