#include "config/config_file.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/item_reader.h"
#include "base/memory_source.h"
#include "base/number_text.h"
#include "base/numeric_value.h"

namespace mosswick {
namespace {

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
  return "value " + std::to_string(line) + ", " + meaning + ", reads \"" + std::string(text) +
         "\" as" + std::string(numberText(numericValue(text)));
}

// Every value a settings file holds, read in turn as the run reads them (numbers as the text
// of their items), with where each item began and ended in the bytes; fewer than seven where
// one raises.
struct ValueRead {
  Text text;
  size_t start;
  size_t end;
};

constexpr bool kIsNumber[kConfigValues] = {false, false, false, true, false, false, true};
constexpr const char* kMeaning[kConfigValues] = {
    "the board's name",  "the work directory",        "the display directory",
    "the sysop's speed", "the plain bulletin's name", "the colour bulletin's name",
    "the resume number"};

std::vector<ValueRead> valuesOf(const std::string& bytes) {
  MemorySource source(bytes, std::max<size_t>(bytes.size(), 1));
  const auto offset = [&] {
    return source.ended() ? bytes.size()
                          : static_cast<size_t>(source.cursor() - source.blockStart());
  };
  std::vector<ValueRead> values;
  try {
    for (const bool number : kIsNumber) {
      const size_t start = offset();
      Text text = number ? readNumberItemText(source) : readTextItem(source);
      // A number beyond the single range raises here, as it does where the run reads it.
      if (number) numericValue(text);
      values.push_back(ValueRead{std::move(text), start, offset()});
    }
  } catch (const NumberedError&) {
    // The value that raised is not held.
  }
  return values;
}

// Whether a line end stands between the two offsets: a line, as the sysop's editor shows it,
// ends at a line feed.
bool lineEndBetween(const std::string& bytes, size_t from, size_t to) {
  const size_t lineFeed = bytes.find('\n', from);
  return lineFeed != std::string::npos && lineFeed < to;
}

// The first value whose line held more than it: the next value began on the same line (after a
// comma, a lone carriage return, or text behind a closing quote), or, for the last value, more
// than blanks follow it there.
std::optional<size_t> firstMovedValue(const std::string& bytes,
                                      const std::vector<ValueRead>& values) {
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    if (!lineEndBetween(bytes, values[i].start, values[i + 1].start)) return i;
  }
  if (values.size() == kConfigValues) {
    const ValueRead& last = values.back();
    const size_t lineEnd = std::min(bytes.find_first_of("\r\n", last.end), bytes.size());
    const bool more = last.end <= lineEnd && !lineEndBetween(bytes, last.start, last.end) &&
                      bytes.find_first_not_of(" \t", last.end) < lineEnd;
    const bool endedByAComma = last.end > 0 && bytes[last.end - 1] == ',';
    if (more || endedByAComma) return values.size() - 1;
  }
  return std::nullopt;
}

// The number of the line that holds the byte at `at`, and that line's text.
std::pair<int, std::string> lineAt(const std::string& bytes, size_t at) {
  int line = 1;
  size_t start = 0;
  for (size_t i = 0; i < at && i < bytes.size(); ++i) {
    const bool ends = bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'));
    if (ends) ++line;
    if (bytes[i] == '\r' || bytes[i] == '\n') start = i + 1;
  }
  const size_t end = bytes.find_first_of("\r\n", start);
  return {line, bytes.substr(start, end == std::string::npos ? std::string::npos : end - start)};
}

// A value as the notice shows it: a number as it reads, a text in backquotes.
std::string shownValue(size_t index, const Text& text) {
  if (!kIsNumber[index]) return "`" + std::string(text) + "`";
  std::string number(numberText(numericValue(text)));
  if (!number.empty() && number.front() == ' ') number.erase(0, 1);
  return number;
}

std::optional<std::string> movedValuesNote(const std::string& bytes,
                                           const std::vector<ValueRead>& values) {
  const std::optional<size_t> moved = firstMovedValue(bytes, values);
  if (!moved) return std::nullopt;
  const size_t i = *moved;
  const auto [line, text] = lineAt(bytes, values[i].start);
  const std::string read = "line " + std::to_string(line) + " `" + text + "` was read as " +
                           shownValue(i, values[i].text);
  const std::string kept =
      "the rewrite keeps the file as it was as " + std::string(kConfigBackupPath) +
      "; put a value that holds a comma in double quotes, and a number alone on its line";
  if (i + 1 == values.size())
    return read + "; what follows it on the line is not read, and " + kept;
  return read + " and, for " + kMeaning[i + 1] + ", " + shownValue(i + 1, values[i + 1].text) +
         "; every later value moved down a line, and " + kept;
}

// Whether the bytes hold no settings at all: nothing but blanks, line ends, NULs, end-of-file
// marks, form feeds, vertical tabs and UTF-8 byte order marks, as an editor, a crash or a power
// cut may leave. Any other byte anywhere is the sysop's.
bool holdsNoSettings(const std::string& bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  constexpr std::string_view kNothing(" \t\r\n\0\x1A\f\v", 8);
  for (size_t i = 0; i < bytes.size();) {
    if (std::string_view(bytes).substr(i, kByteOrderMark.size()) == kByteOrderMark) {
      i += kByteOrderMark.size();
    } else if (kNothing.find(bytes[i]) != std::string_view::npos) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// A text value as the next run reads it back the same: bare where reading that line back gives
// the value, else in double quotes (a comma, a line end, blanks at either end), where those read
// back; a value that neither form gives back is written bare, as read.
std::string asItReadsBack(const Text& value) {
  const auto readsBack = [&](const std::string& line) {
    const std::string bytes = line + "\r\n";
    MemorySource source(bytes, bytes.size());
    try {
      return readTextItem(source) == value;
    } catch (const NumberedError&) {
      return false;
    }
  };
  std::string bare(value);
  if (readsBack(bare)) return bare;
  const std::string quoted = "\"" + bare + "\"";
  return readsBack(quoted) ? quoted : bare;
}

std::unique_ptr<OutputFile> writtenFile(FileSystem& fileSystem, std::string_view keepReplacedAs,
                                        const std::vector<std::string>& lines) {
  std::unique_ptr<OutputFile> file = fileSystem.openOutput(kConfigPath, keepReplacedAs);
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  file->write(bytes.data(), bytes.size());
  return file;
}

}  // namespace

// A file saved while it was read may have given bytes of both texts: it is read again, as it
// is then, a few times at most.
FileAsRead readConfigFile(FileSystem& fileSystem) {
  constexpr int kReadings = 3;
  FileAsRead read;
  for (int reading = 1; reading <= kReadings; ++reading) {
    const std::unique_ptr<InputFile> file = fileSystem.openInput(kConfigPath);
    read = FileAsRead{file->identity(), {}};
    char block[4096];
    for (size_t got; (got = file->read(block, sizeof block)) > 0;) read.bytes.append(block, got);
    if (file->changedWhileRead() == ReadChange::kNone) break;
  }
  return read;
}

BulletinConfig readConfig(const std::string& bytes) {
  MemorySource source(bytes, std::max<size_t>(bytes.size(), 1));
  BulletinConfig config;
  config.bbsName = readTextItem(source);
  config.workDirectory = readTextItem(source);
  config.displayDirectory = readTextItem(source);
  config.sysopSpeed = readNumberItem(source);
  config.plainBulletinName = readTextItem(source);
  config.colourBulletinName = readTextItem(source);
  config.resumeNumber = readNumberItem(source);
  return config;
}

std::vector<std::string> configNotes(const std::string& bytes, const std::string& shownAs) {
  const std::vector<ValueRead> values = valuesOf(bytes);
  std::vector<std::string> notes;
  for (const size_t i : {size_t{3}, size_t{6}}) {
    if (i >= values.size()) continue;
    if (auto note = numberValueNote(values[i].text, static_cast<int>(i) + 1, kMeaning[i])) {
      notes.push_back(shownAs + ": " + *note);
    }
  }
  if (auto note = movedValuesNote(bytes, values)) notes.push_back(shownAs + ": " + *note);
  return notes;
}

bool valuesMovedDown(const std::string& bytes) {
  return firstMovedValue(bytes, valuesOf(bytes)).has_value();
}

ConfigShape inspectConfig(const std::string& bytes) {
  ConfigShape shape;
  shape.valuesHeld = static_cast<int>(valuesOf(bytes).size());
  const size_t firstLineEnd = bytes.find_first_of("\r\n");
  shape.lineFeedsOnly = firstLineEnd != std::string::npos && bytes[firstLineEnd] == '\n' &&
                        bytes.find('\r') == std::string::npos;
  shape.empty = holdsNoSettings(bytes);
  return shape;
}

bool createDefaultConfig(FileSystem& fileSystem, const std::optional<FileAsRead>& replaced,
                         const ConfigShape& shape) {
  const std::vector<std::string> lines(std::begin(kDefaultsFile), std::end(kDefaultsFile));
  const std::unique_ptr<OutputFile> file =
      writtenFile(fileSystem, shape.empty ? "" : kConfigBackupPath, lines);
  if (!replaced) {
    file->commit();
    return true;
  }
  return file->commitInPlaceOf(*replaced);
}

std::unique_ptr<OutputFile> rewriteConfig(FileSystem& fileSystem, const BulletinConfig& config,
                                          Single nextResumeNumber, bool keepTheFileRead) {
  return writtenFile(fileSystem, keepTheFileRead ? kConfigBackupPath : "",
                     {asItReadsBack(config.bbsName), asItReadsBack(config.workDirectory),
                      asItReadsBack(config.displayDirectory), printedNumber(config.sysopSpeed),
                      asItReadsBack(config.plainBulletinName),
                      asItReadsBack(config.colourBulletinName), printedNumber(nextResumeNumber)});
}

}  // namespace mosswick
