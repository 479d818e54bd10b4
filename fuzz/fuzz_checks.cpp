#include "fuzz_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_search.h"
#include "base/error.h"
#include "base/item_reader.h"
#include "base/number_text.h"
#include "base/numeric_value.h"
#include "bulletin/bulletin_writer.h"
#include "config/config_file.h"
#include "run/run_sequence.h"
#include "scan/caller_header.h"
#include "scan/line_scanner.h"
#include "scan/log_marks.h"
#include "scan/resume_skip.h"
#include "support/board_run.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/recording_display.h"
#include "support/scan_runs.h"
#include "support/string_source.h"

namespace mosswick::fuzz {
namespace {

// Unlike assert, this stays active when NDEBUG is defined.
void require(bool rule) {
  if (!rule) std::abort();
}

void requireCodeIn(const NumberedError& error, std::initializer_list<int> codes) {
  for (int code : codes) {
    if (error.code() == code) return;
  }
  std::abort();
}

// Reads until an error ends the source, then appends that error's code as a last entry. Comparing
// two lists therefore also compares how the reading ended, not just the items before it.
std::vector<std::string> textItems(const std::string& bytes, size_t blockSize) {
  testing::StringSource source(bytes, blockSize);
  std::vector<std::string> items;
  try {
    for (;;) items.push_back(readTextItem(source));
  } catch (const NumberedError& error) {
    requireCodeIn(error, {kInputPastEndOfFile, kIllegalFunctionCall});
    items.push_back("error " + std::to_string(error.code()));
  }
  return items;
}

// The fast byte searches stop at every place where the plain ones stop, in order.
void checkByteSearch(const std::string& bytes) {
  const char* const end = bytes.data() + bytes.size();
  for (const char* from = bytes.data();;) {
    const char* hit = findFirstOf<',', '\r', '\n', '\0', '\x1A'>(from, end);
    require(hit == scalar::findFirstOf<',', '\r', '\n', '\0', '\x1A'>(from, end));
    if (hit == end) break;
    // Going on one byte past the hit, rather than past a whole block, starts the next search at
    // varied offsets within the text.
    from = hit + 1;
  }
  // Read side by side, the two lists spell ca, Do, Up, Ex, No and of, as found in "called at",
  // "Download", "Upload", "Exec door", "No activity" and "off at".
  const BytePairs<'c', 'D', 'U', 'E', 'N', 'o'> firsts;
  const BytePairs<'a', 'o', 'p', 'x', 'o', 'f'> seconds;
  for (const char* from = bytes.data();;) {
    const char* hit = findFirstPair(from, end, firsts, seconds);
    require(hit == scalar::findFirstPair(from, end, firsts, seconds));
    if (hit == end) break;
    from = hit + 1;
  }
}

// Whether a text value of the settings, as the run reads them, begins with a double quote.
bool beginsWithAQuote(const std::string& settings) {
  try {
    const BulletinConfig values = readConfig(settings);
    for (const Text* text : {&values.bbsName, &values.workDirectory, &values.displayDirectory,
                             &values.plainBulletinName, &values.colourBulletinName}) {
      if (!text->empty() && text->front() == '"') return true;
    }
  } catch (const NumberedError&) {
    // The defaults replace such settings, and their values are plain.
  }
  return false;
}

}  // namespace

void checkItemReaders(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  checkByteSearch(bytes);
  // Blocks of one byte give the reference list. The sizes after it put block edges at other
  // places, so an item or separator cut by an edge must still read the same.
  const std::vector<std::string> items = textItems(bytes, 1);
  for (size_t block : {size_t{7}, size_t{512}, size_t{65536}})
    require(textItems(bytes, block) == items);
  for (const std::string& item : items) {
    require(item.size() <= 32767);
    try {
      const Single value = numericValue(item);
      // The inline form for digits and blanks gives what the general reader gives.
      const Single general = numericValueOfAnyForm(item);
      // NaN is unequal to itself, so the second half accepts the case where both readers give NaN.
      require(value == general || (value != value && general != general));
    } catch (const NumberedError& error) {
      requireCodeIn(error, {kOverflow, kTypeMismatch});
    }
  }
  // Here the number reader takes the items from the source itself. The first item that is no
  // number ends this loop, whereas the loop above catches the error per item and goes on.
  testing::StringSource source(bytes, 16);
  try {
    for (;;) readNumberItem(source);
  } catch (const NumberedError& error) {
    requireCodeIn(error, {kInputPastEndOfFile, kIllegalFunctionCall, kOverflow, kTypeMismatch});
  }
}

void checkLineScanner(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testing::StringSource source(bytes);
  testing::RecordingDisplay display;
  ScanState state;
  CallerWindow window;
  LineScanner scanner(state, window, 9600, display);
  // The first item goes to startInfo and the rest to the scanner. An error may stop this at any
  // point, even on the first item of an empty log; the checks below then run on whatever the
  // window holds.
  try {
    Text scratch;
    startInfo(readTextItem(source, scratch), display);
    for (;;) scanner.scanLine(readTextItem(source, scratch));
  } catch (const NumberedError& error) {
    requireCodeIn(error, {kInputPastEndOfFile, kIllegalFunctionCall, kOverflow, kTypeMismatch});
  }
  require(window.count() >= 0 && window.count() <= CallerWindow::kSlots);
  // The count is checked before this call, while it still reflects the visits scanned. The
  // bulletins come after it, so that even an empty window must give all 22 lines.
  fillPlaceholders(window);

  testing::MemoryFileSystem disk;
  disk.addDirectory("C:\\D");
  ChannelTable channels(disk);
  BulletinConfig config{"Board", "C:\\W", "C:\\D", 9600, "P", "C", 0};
  writeBulletin(BulletinStyle::kPlain, window, config, channels);
  writeBulletin(BulletinStyle::kColour, window, config, channels);
  const std::string plain = *disk.file("C:\\D\\P");
  std::string colour = *disk.file("C:\\D\\C");
  size_t lines = 0;
  for (size_t at = plain.find("\r\n"); at != std::string::npos; at = plain.find("\r\n", at + 2)) {
    ++lines;
  }
  require(lines == 22);
  std::string stripped;
  for (size_t i = 0; i < colour.size(); ++i) {
    if (colour[i] == '\x1b') {
      i = colour.find('m', i);
      continue;
    }
    stripped += colour[i];
  }
  require(stripped == plain);
}

void checkLogMarks(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LogMarks plain;
  plain.markPlainly(bytes.data(), bytes.size());
  // The vector marker gets kPadding blanks behind the block, but the size passed on stays that of
  // the block itself. A mark made from the padding would thus show up as a difference from the
  // plain marks.
  const std::string padded = bytes + std::string(LogMarks::kPadding, ' ');
  for (const VectorUnit unit : {VectorUnit::kWidest, VectorUnit::kBaseline}) {
    LogMarks vector;
    vector.mark(padded.data(), bytes.size(), unit);
    require(vector.eventList() == plain.eventList() && vector.lineEnds == plain.lineEnds);
  }
}

void checkQuickScan(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // No skip, a skip that misses, and skips to the targets of the first headers of the log.
  std::vector<Single> resumes = {0, -3};
  // Up to three more resume numbers come from the log itself, filling the list to five.
  testing::StringSource items(bytes, 65536);
  try {
    while (resumes.size() < 5) {
      if (const auto number = callerHeaderNumber(readTextItem(items))) {
        // The resume number lies ten above the header's: a header numbered 1225 gives 1235. The
        // sum is formed in double and then rounded to Single.
        resumes.push_back(toSingle(*number + 10.0));
      }
    }
  } catch (const NumberedError&) {
    // The log's end, or a header whose number raises an error, ends the list.
  }
  for (const Single resume : resumes) {
    const testing::ScanOutcome plain = testing::scanPlainly(bytes, 65536, resume);
    // The item-by-item outcome is computed once per resume number, and each read limit is held
    // against it. The small limits cut the log inside words and numbers.
    for (size_t limit : {size_t{1}, size_t{9}, size_t{64}, size_t{300}, size_t{65536}}) {
      require(testing::sameEnd(testing::scanQuickly(bytes, limit, resume), plain));
    }
  }
}

namespace {

// The resume numbers at the edges of the skip's rules: targets that round back to the resume
// number from 268,435,488 in size on, type marks, exponents, fractions, blanks.
const char* const kResumeForms[] = {
    "0",         "1",          "11",         "1235",  "268435456", "268435472",
    "268435488", "-268435456", "-268435488", "1E+09", " 1E+09 ",   "-1E+09",
    "3.4E+38",   "-3.4E+38",   "1E+30",      "1E+38", "16777216",  "16777217",
    "9999999",   "10000000",   "10000010",   "1.5",   "-3",        "0.5",
    "1E-30",     "12!",        "12#",        "12%",   "1235&",     "1D3",
    "&H10",      "",           " ",          "-0",    "1e3",       "99999"};
// These cover zero, negative, fractional and empty speeds, a type mark, a trailing blank, and
// 9E99, which lies beyond the range of a single.
const char* const kSpeedForms[] = {"9600",    "0",      "-1",    "2400.5", "1E+30", "1E+29",
                                   "3.4E+38", "-1E+30", "14400", "",       "65535", "9E99",
                                   "1E+09",   "12!",    "300 ",  "-9600"};

// The repeated flag makes checkWholeRun use a shorter list of read limits for the long log.
struct WholeRunInput {
  std::string resume;
  std::string speed;
  std::string log;
  bool repeated = false;
};

// A log of this many bytes spans more blocks than the quick scan keeps.
constexpr size_t kManyBlocks = 600000;

// Decodes the input in one of two layouts. Bytes 0x80 0x83 pick resume form 128 % 36 = 20,
// "10000010", and speed form 3, "2400.5", and the high bit of 0x83 asks for the repeated log. An
// input that is shorter than two bytes or starts below 128 is split at its first two line feeds
// instead.
WholeRunInput wholeRunInput(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 2 && data[0] >= 128) {
    WholeRunInput input{kResumeForms[data[0] % std::size(kResumeForms)],
                        kSpeedForms[(data[1] & 0x7F) % std::size(kSpeedForms)], bytes.substr(2)};
    // The high bit of the second byte repeats the log until it spans many blocks, so that
    // what lies before the blocks kept for the end counts.
    if ((data[1] & 0x80) != 0 && !input.log.empty()) {
      input.repeated = true;
      // Appending a fixed copy adds one period at a time; appending the log to itself would double
      // it at each step.
      const std::string once = input.log;
      while (input.log.size() < kManyBlocks) input.log += once;
    }
    return input;
  }
  // A missing line feed is clamped to the end of the bytes. "11\n300\nabc" gives resume "11",
  // speed "300" and log "abc"; "11" alone keeps speed 9600 and an empty log, while "11\n" makes
  // the speed empty. The comparisons with size below keep substr from starting past the end, where
  // it would throw.
  const size_t resumeEnd = std::min(bytes.find('\n'), bytes.size());
  const size_t speedEnd = std::min(bytes.find('\n', std::min(resumeEnd + 1, size)), bytes.size());
  WholeRunInput input{bytes.substr(0, resumeEnd), "9600", ""};
  if (resumeEnd < size) input.speed = bytes.substr(resumeEnd + 1, speedEnd - resumeEnd - 1);
  if (speedEnd < size) input.log = bytes.substr(speedEnd + 1);
  return input;
}

}  // namespace

void checkWholeRun(const std::uint8_t* data, size_t size) {
  const WholeRunInput input = wholeRunInput(data, size);
  testing::Board board{input.resume, input.speed, input.log};
  const testing::RunRecord plain = testing::runBoard(board, ScanRoad::kItemByItem);
  // The largest size_t leaves reads effectively uncapped. A repeated log skips the limits 1 and
  // 61, since reading at least 600,000 bytes one at a time would take as many reads.
  const std::vector<size_t> limits = input.repeated
                                         ? std::vector<size_t>{static_cast<size_t>(-1), 4096}
                                         : std::vector<size_t>{static_cast<size_t>(-1), 1, 61};
  for (const size_t limit : limits) {
    board.readLimit = limit;
    const testing::RunRecord quick = testing::runBoard(board, ScanRoad::kQuick);
    const std::string difference = testing::firstDifference(plain, quick);
    if (!difference.empty()) {
      std::fprintf(stderr, "reads of %zu bytes: %s\n", limit, difference.c_str());
      std::abort();
    }
  }
}

void checkConfiguration(const std::uint8_t* data, size_t size) {
  testing::MemoryFileSystem disk;
  disk.addDirectory("C:\\SF\\WORK");
  disk.addDirectory("C:\\SF\\DISPLAY");
  disk.setFile("C:\\SF\\WORK\\MOSSWICK.CFG",
               std::string(reinterpret_cast<const char*>(data), size));
  disk.setFile("C:\\SF\\WORK\\CALLERS.LOG", "first\r\nCaller #      5\r\noff at 10:00:00\r\n");
  testing::FixedClock clock;
  std::string output;
  Platform platform{disk, clock, [&](std::string_view bytes) { output += bytes; }};
  const int status = runProgram(platform);
  const std::string config = disk.file("C:\\SF\\WORK\\MOSSWICK.CFG").value_or("");
  if (status == 0) {
    require(output.empty());
    size_t lines = 0;
    for (size_t at = config.find("\r\n"); at != std::string::npos;
         at = config.find("\r\n", at + 2)) {
      ++lines;
    }
    require(lines >= 7);
    // Every value the rewrite wrote reads back the same: the next run writes the same six
    // value lines before its resume number. Only a value that begins with a double quote (after
    // a NUL, which the reading drops) has no line that gives it back, quoted or bare.
    // (A file of more lines is a bulletin that the settings named so.)
    if (lines != 7 || beginsWithAQuote(std::string(reinterpret_cast<const char*>(data), size))) {
      return;
    }
    const auto valueLines = [](const std::string& file) {
      size_t end = 0;
      for (int line = 0; line < 6 && end != std::string::npos; ++line) {
        end = file.find("\r\n", end);
        if (end != std::string::npos) end += 2;
      }
      return file.substr(0, end);
    };
    require(runProgram(platform) == 0);
    require(valueLines(disk.file("C:\\SF\\WORK\\MOSSWICK.CFG").value_or("")) == valueLines(config));
  } else {
    require(output.find(" in line No line number in module MOSSWICK at address ") !=
            std::string::npos);
  }
  require(disk.openOutputs() == 0);
}

void checkNumberText(const std::uint8_t* data, size_t size) {
  if (size < sizeof(float)) return;
  float x;
  // Copying the bytes takes any bit pattern as a float without alignment or aliasing trouble.
  // Infinities and NaN are then left out, and bytes after the first four are ignored.
  std::memcpy(&x, data, sizeof x);
  if (!std::isfinite(x)) return;
  const Text text = numberText(x);
  require(!text.empty() && text.back() != ' ' && text.size() <= 14);
  // The first character is the sign's place: a minus, or a blank otherwise. Negative zero is not
  // below zero, so it must get the blank.
  require(text[0] == (x < 0 ? '-' : ' '));
  const Single back = numericValue(text);
  if (std::fabs(x) <= 9999999.0f && x == std::trunc(x)) require(back == x);
  // The tolerance is relative and computed in double: 1E+10 may come back up to 6000 off, while
  // zero must come back exactly.
  require(std::fabs(static_cast<double>(back) - x) <= 6e-7 * std::fabs(static_cast<double>(x)));
}

}  // namespace mosswick::fuzz
