#include "scan/line_scanner.h"

#include <array>

#include "base/byte_search.h"
#include "base/numeric_value.h"
#include "base/text.h"

namespace mosswick {
namespace {

constexpr std::string_view kSeparator = "--------";
constexpr int kHeaderColumn = 8;

enum class Keyword : unsigned char { kCalledAt, kDownload, kUpload, kExec, kNoAct, kOffAt };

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

// Whether the bytes from p on begin with the keyword; the first two are known to match.
bool startsWith(const char* p, const char* end, std::string_view keyword) {
  if (static_cast<size_t>(end - p) < keyword.size()) return false;
  for (size_t i = 2; i < keyword.size(); ++i) {
    if (p[i] != keyword[i]) return false;
  }
  return true;
}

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
  const char* const begin = item.data();
  const char* const end = begin + item.size();
  // Candidates are the columns where the first two letters of a keyword stand.
  const BytePairs<'c', 'D', 'U', 'E', 'N', 'o'> firstLetters;
  const BytePairs<'a', 'o', 'p', 'x', 'o', 'f'> secondLetters;
  for (const char* p = begin; (p = findFirstPair(p, end, firstLetters, secondLetters)) != end;
       ++p) {
    const KeywordText& keyword = kKeywords[kFirstLetter[static_cast<unsigned char>(*p)] - 1];
    if (!startsWith(p, end, keyword.text)) continue;
    const int column = static_cast<int>(p - begin) + 1;
    switch (keyword.keyword) {
      case Keyword::kCalledAt:
        takeNameLine(item, column);
        continue;
      case Keyword::kDownload:
        ++state_.downloads;
        return;
      case Keyword::kUpload:
        ++state_.uploads;
        return;
      case Keyword::kExec:
        ++state_.doorRuns;
        return;
      case Keyword::kNoAct:
        state_.noActivity = 1;
        return;
      case Keyword::kOffAt:
        takeLogOff(item, column);
        return;
    }
  }
}

void LineScanner::takeNameLine(std::string_view item, int column) {
  const long p = column;
  state_.userName.assign(leftPart(leftPart(item, checkedWholeNumber(p - 1)), 17));
  state_.logOnTime.assign(substring(item, checkedWholeNumber(p + 10), 8));
  const std::string_view date = substring(item, checkedWholeNumber(p + 22), 8);
  if (date != state_.date) {
    state_.date.assign(date);
    display_.showLastDate(state_.date);
  }
  Single speed = numericValue(substring(item, checkedWholeNumber(p + 47), 5));
  if (speed == 0) speed = sysopSpeed_;
  state_.speedHundreds = toSingle(divide(speed, 100));
}

void LineScanner::takeLogOff(std::string_view item, int column) {
  state_.logOffTime.assign(substring(item, checkedWholeNumber(long{column} + 7), 8));
  commitVisit(window_, state_);
}

}  // namespace mosswick
