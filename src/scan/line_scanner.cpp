#include "scan/line_scanner.h"

#include <array>
#include <utility>

#include "base/byte_search.h"
#include "base/numeric_value.h"
#include "base/text.h"
#include "scan/caller_header.h"

namespace mosswick {
namespace {

constexpr std::string_view kSeparator = "--------";

// The fields of a name line, counted from the column of "called at ".
constexpr int kUserNameWidth = 17;
constexpr int kLogOnTimeOffset = 10;
constexpr int kDateOffset = 22;
constexpr int kSpeedOffset = 47;
constexpr int kSpeedWidth = 5;
// The log-off time, counted from the column of "off at ".
constexpr int kLogOffTimeOffset = 7;
// Both times and the date.
constexpr int kTimeWidth = 8;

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

// The first and the second letters of the keywords, taken from the table, for the search of
// the columns where a keyword may begin.
template <size_t... I>
constexpr auto firstLetters(std::index_sequence<I...>) {
  return BytePairs<kKeywords[I].text[0]...>{};
}
template <size_t... I>
constexpr auto secondLetters(std::index_sequence<I...>) {
  return BytePairs<kKeywords[I].text[1]...>{};
}
constexpr auto kEveryKeyword = std::make_index_sequence<kKeywords.size()>{};

// Whether the bytes from p on begin with the keyword; the first two are known to match.
bool restOfKeywordMatches(const char* p, const char* end, std::string_view keyword) {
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
  if (const auto number = callerHeaderNumber(item)) {
    state_.visit.callerNumber = *number;
    display_.showCallerNumber(state_.visit.callerNumber);
  }
  scanKeywords(item);
}

void LineScanner::scanKeywords(std::string_view item) {
  const char* const begin = item.data();
  const char* const end = begin + item.size();
  // Candidates are the columns where the first two letters of a keyword stand.
  for (const char* p = begin; (p = findFirstPair(p, end, firstLetters(kEveryKeyword),
                                                 secondLetters(kEveryKeyword))) != end;
       ++p) {
    const KeywordText& keyword = kKeywords[kFirstLetter[static_cast<unsigned char>(*p)] - 1];
    if (!restOfKeywordMatches(p, end, keyword.text)) continue;
    const int column = static_cast<int>(p - begin) + 1;
    switch (keyword.keyword) {
      case Keyword::kCalledAt:
        takeNameLine(item, column);
        continue;
      case Keyword::kDownload:
        ++state_.visit.downloads;
        return;
      case Keyword::kUpload:
        ++state_.visit.uploads;
        return;
      case Keyword::kExec:
        ++state_.visit.doorRuns;
        return;
      case Keyword::kNoAct:
        state_.visit.noActivity = 1;
        return;
      case Keyword::kOffAt:
        takeLogOff(item, column);
        return;
    }
  }
}

void LineScanner::takeNameLine(std::string_view item, int column) {
  const long p = column;
  state_.visit.userName.assign(leftPart(leftPart(item, checkedWholeNumber(p - 1)), kUserNameWidth));
  state_.visit.logOnTime.assign(
      substring(item, checkedWholeNumber(p + kLogOnTimeOffset), kTimeWidth));
  const std::string_view date = substring(item, checkedWholeNumber(p + kDateOffset), kTimeWidth);
  if (date != state_.visit.date) {
    state_.visit.date.assign(date);
    display_.showLastDate(state_.visit.date);
  }
  Single speed = numericValue(substring(item, checkedWholeNumber(p + kSpeedOffset), kSpeedWidth));
  if (speed == 0) speed = sysopSpeed_;
  state_.speedHundreds = toSingle(divide(speed, 100));
}

void LineScanner::takeLogOff(std::string_view item, int column) {
  state_.visit.logOffTime.assign(
      substring(item, checkedWholeNumber(long{column} + kLogOffTimeOffset), kTimeWidth));
  commitVisit(window_, state_);
}

}  // namespace mosswick
