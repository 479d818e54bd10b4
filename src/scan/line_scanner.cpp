#include "scan/line_scanner.h"

#include <array>
#include <cstring>

#include "base/numeric_value.h"
#include "base/text.h"

namespace mosswick {
namespace {

constexpr std::string_view kSeparator = "--------";
constexpr int kHeaderColumn = 8;

enum class Keyword : unsigned char { kNone, kCalledAt, kDownload, kUpload, kExec, kNoAct, kOffAt };

struct KeywordText {
  Keyword keyword;
  std::string_view text;
};

// The keywords begin with different letters, so the first byte tells which one may stand there.
constexpr std::array<KeywordText, 6> kKeywords = {{
    {Keyword::kCalledAt, "called at "},
    {Keyword::kDownload, "Download"},
    {Keyword::kUpload, "Upload"},
    {Keyword::kExec, "Exec"},
    {Keyword::kNoAct, "No act"},
    {Keyword::kOffAt, "off at "},
}};

constexpr std::array<unsigned char, 256> firstLetterTable() {
  std::array<unsigned char, 256> table{};
  for (size_t i = 0; i < kKeywords.size(); ++i) {
    table[static_cast<unsigned char>(kKeywords[i].text[0])] = static_cast<unsigned char>(i + 1);
  }
  return table;
}

constexpr std::array<unsigned char, 256> kFirstLetter = firstLetterTable();

}  // namespace

void startInfo(std::string_view firstItem, ScanDisplay& display) {
  display.showStartInfo(substring(firstItem, 49, 8));
}

void LineScanner::scanLine(std::string_view item) {
  if (item.empty()) return;
  if (leftPart(item, 8) == kSeparator) return;
  if (item.size() >= kHeaderColumn && item[kHeaderColumn - 1] == '#') takeCallerHeader(item);
  scanKeywords(item);
}

void LineScanner::takeCallerHeader(std::string_view item) {
  state_.callerNumber = numericValue(substring(item, 9, 7));
  display_.showCallerNumber(state_.callerNumber);
}

void LineScanner::scanKeywords(std::string_view item) {
  const char* begin = item.data();
  const size_t size = item.size();
  for (size_t i = 0; i < size; ++i) {
    const unsigned char candidate = kFirstLetter[static_cast<unsigned char>(begin[i])];
    if (candidate == 0) continue;
    const KeywordText& keyword = kKeywords[candidate - 1];
    if (size - i < keyword.text.size() ||
        std::memcmp(begin + i, keyword.text.data(), keyword.text.size()) != 0) {
      continue;
    }
    const int column = static_cast<int>(i) + 1;
    switch (keyword.keyword) {
      case Keyword::kCalledAt:
        takeNameLine(item, column);
        continue;
      case Keyword::kDownload:
        state_.downloads = toSingle(static_cast<Extended>(state_.downloads) + 1);
        return;
      case Keyword::kUpload:
        state_.uploads = toSingle(static_cast<Extended>(state_.uploads) + 1);
        return;
      case Keyword::kExec:
        state_.doorRuns = toSingle(static_cast<Extended>(state_.doorRuns) + 1);
        return;
      case Keyword::kNoAct:
        state_.noActivity = 1;
        return;
      case Keyword::kOffAt:
        takeLogOff(item, column);
        return;
      case Keyword::kNone:
        return;
    }
  }
}

void LineScanner::takeNameLine(std::string_view item, int column) {
  const Extended p = column;
  state_.userName.assign(leftPart(leftPart(item, wholeNumber(p - 1)), 17));
  state_.logOnTime.assign(substring(item, wholeNumber(p + 10), 8));
  const std::string_view date = substring(item, wholeNumber(p + 22), 8);
  if (date != state_.date) {
    state_.date.assign(date);
    display_.showLastDate(state_.date);
  }
  Single speed = numericValue(substring(item, wholeNumber(p + 47), 5));
  if (speed == 0) speed = sysopSpeed_;
  state_.speedHundreds = toSingle(divide(speed, 100));
}

void LineScanner::takeLogOff(std::string_view item, int column) {
  state_.logOffTime.assign(substring(item, wholeNumber(static_cast<Extended>(column) + 7), 8));
  commitVisit(window_, state_);
}

}  // namespace mosswick
