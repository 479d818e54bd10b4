#include "scan/line_scanner.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/byte_search.h"
#include "base/numeric_value.h"
#include "base/text.h"
#include "scan/caller_header.h"
#include "scan/keywords.h"
#include "scan/log_layout.h"

namespace mosswick {
namespace {

constexpr std::string_view kSeparator = "--------";

using logLayout::kDateOffset;
using logLayout::kLogOffTimeOffset;
using logLayout::kLogOnTimeOffset;
constexpr auto kSpeedOffset = static_cast<long>(logLayout::kSpeedOffset);
constexpr auto kSpeedWidth = static_cast<int>(logLayout::kSpeedWidth);

constexpr std::array<unsigned char, 256> firstLetterTable() {
  std::array<unsigned char, 256> table{};
  for (size_t i = 0; i < kKeywords.size(); ++i) {
    table[static_cast<unsigned char>(kKeywords[i].text[0])] = static_cast<unsigned char>(i + 1);
  }
  return table;
}

constexpr std::array<unsigned char, 256> kFirstLetter = firstLetterTable();

// The count that a keyword of the table adds one to, if any.
constexpr std::array<Single CallerRecord::*, kKeywords.size()> kCountOf = {
    nullptr, &CallerRecord::downloads, &CallerRecord::uploads, &CallerRecord::doorRuns, nullptr,
    nullptr};
static_assert(kKeywords[1].keyword == Keyword::kDownload &&
                  kKeywords[2].keyword == Keyword::kUpload &&
                  kKeywords[3].keyword == Keyword::kExec,
              "the counts follow the keyword table");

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

// The first eight bytes of each keyword, padded with NULs, and how many of them count.
struct KeywordHead {
  std::array<char, 8> bytes{};
  std::uint64_t mask = 0;
};

constexpr std::array<KeywordHead, kKeywords.size()> keywordHeads() {
  std::array<KeywordHead, kKeywords.size()> heads{};
  for (size_t k = 0; k < kKeywords.size(); ++k) {
    const size_t counted = kKeywords[k].text.size() < 8 ? kKeywords[k].text.size() : 8;
    for (size_t i = 0; i < counted; ++i) heads[k].bytes[i] = kKeywords[k].text[i];
    heads[k].mask = counted == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * counted)) - 1;
  }
  return heads;
}

constexpr std::array<KeywordHead, kKeywords.size()> kKeywordHeads = keywordHeads();

std::uint64_t eightBytes(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether the bytes from p on begin with keyword k; the first two are known to match. Where
// the item holds eight bytes from p they are compared at once: most candidates are decided
// there, and the comparison byte by byte cost a fifth of the keyword scan.
[[gnu::always_inline]] inline bool restOfKeywordMatches(const char* p, const char* end, size_t k) {
  const std::string_view keyword = kKeywords[k].text;
  if (static_cast<size_t>(end - p) < keyword.size()) return false;
  size_t i = 2;
  if (end - p >= 8) {
    const KeywordHead& head = kKeywordHeads[k];
    if ((eightBytes(p) & head.mask) != (eightBytes(head.bytes.data()) & head.mask)) return false;
    i = 8;
  }
  for (; i < keyword.size(); ++i) {
    if (p[i] != keyword[i]) return false;
  }
  return true;
}

}  // namespace

void startInfo(std::string_view firstItem, ScanDisplay& display) {
  display.showStartInfo(substring(firstItem, logLayout::kStartingDateColumn, kTimeWidth));
}

bool LineScanner::takeHeader(std::string_view item) {
  if (item.empty()) return false;
  if (item.size() >= kSeparator.size() &&
      std::memcmp(item.data(), kSeparator.data(), kSeparator.size()) == 0) {
    return false;
  }
  if (const auto number = callerHeaderNumber(item)) {
    state_.visit.callerNumber = *number;
    display_.showCallerNumber(state_.visit.callerNumber);
  }
  return true;
}

void LineScanner::scanLine(std::string_view item) {
  if (takeHeader(item)) scanKeywords(item);
}

// Candidates are the columns where the first two letters of a keyword stand.
void LineScanner::scanKeywords(std::string_view item) {
  const char* const begin = item.data();
  const char* const end = begin + item.size();
  for (const char* p = begin; (p = findFirstPair(p, end, firstLetters(kEveryKeyword),
                                                 secondLetters(kEveryKeyword))) != end;
       ++p) {
    const size_t k = kFirstLetter[static_cast<unsigned char>(*p)] - 1u;
    const KeywordText& keyword = kKeywords[k];
    if (!restOfKeywordMatches(p, end, k)) continue;
    // The counting keywords, most of the lines that end a scan, take one branch: the jump of a
    // switch over six keywords was mispredicted for most items.
    if (Single CallerRecord::*const count = kCountOf[k]) {
      state_.visit.*count += 1;
      return;
    }
    const int column = static_cast<int>(p - begin) + 1;
    if (keyword.keyword == Keyword::kCalledAt) {
      takeNameLine(item, column);
      continue;
    }
    if (keyword.keyword == Keyword::kNoAct) {
      state_.visit.noActivity = 1;
    } else {
      takeLogOff(item, column);
    }
    return;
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
  // A quotient of two singles, rounded from double, is the correctly rounded single quotient
  // (double holds more than twice the digits), and far cheaper than the 64-bit form.
  state_.speedHundreds = static_cast<Single>(static_cast<double>(speed) / 100);
}

void LineScanner::takeLogOff(std::string_view item, int column) {
  state_.visit.logOffTime.assign(
      substring(item, checkedWholeNumber(long{column} + kLogOffTimeOffset), kTimeWidth));
  commitVisit(window_, state_);
}

}  // namespace mosswick
