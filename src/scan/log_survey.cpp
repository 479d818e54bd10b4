#include "scan/log_survey.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/error.h"
#include "base/item_reader.h"
#include "base/numeric_value.h"
#include "scan/caller_header.h"
#include "scan/kept_scan.h"

namespace mosswick {
namespace {

using surveyForms::kCalledAt;
using surveyForms::kSpeedOffset;
using surveyForms::kSpeedWidth;

// How far the tests of a mark look back: a caller header's "#" stands 7 bytes after the item's
// first.
constexpr size_t kLookBehind = KeptBlocks::kLookBehind;
constexpr size_t kHashColumn = 7;

bool allAre(const char* from, const char* to, bool (*test)(char)) {
  return std::all_of(from, to, test);
}

bool isSpace(char c) {
  return c == ' ';
}

}  // namespace

const LogMarks& LogSurvey::mark(Stretch& s) {
  std::memset(s.bytes.data() + s.size, ' ', LogMarks::kPadding);
  if constexpr (scanLayers::isOn(scanLayers::Layer::kVectorMarks)) {
    marks_.mark(
        s.bytes.data(), s.size,
        scanLayers::isOn(scanLayers::Layer::kAvx2) ? VectorUnit::kWidest : VectorUnit::kBaseline);
  } else {
    marks_.markPlainly(s.bytes.data(), s.size);
  }
  return marks_;
}

// No item may come near the text limit. A word of marks without an item end is at most as far
// from the last end before it as all the words without one in the bytes, and those before
// them since the last end: where that is within the limit, as it is in a log of lines, only the
// last end is looked for; else each word is measured.
bool LogSurvey::surveyEnds(const Stretch& s, size_t from, size_t to, bool atEnd) {
  const std::uint64_t* ends = marks_.ends.data();
  const size_t first = from / 64;
  const size_t words = (to + 63) / 64;
  // The words of the whole block, a bound for those of the bytes.
  const size_t without = marks_.wordsWithoutEnd;
  const std::uint64_t start = s.begin + first * 64;
  const std::uint64_t before = start - std::min(start, lastEnd_);
  if (before + 64 * without > kLongestItem) {
    for (size_t w = first; w < words; ++w) {
      const std::uint64_t wordEnd = s.begin + w * 64 + 64;
      if (ends[w] != 0) {
        lastEnd_ = wordEnd;
      } else if (wordEnd - std::min(wordEnd, lastEnd_) > kLongestItem) {
        return false;
      }
    }
  } else {
    size_t last = words;
    while (last > first && ends[last - 1] == 0) --last;
    if (last > first) lastEnd_ = s.begin + last * 64;
  }
  const std::uint64_t end = s.begin + (atEnd ? s.size : to);
  return end - std::min(end, lastEnd_) <= kLongestItem;
}

LogSurvey::Verdict LogSurvey::surveyMark(const Stretch& s, size_t p, bool atEnd) const {
  switch (s.bytes[p]) {
    case '"':
      return {!quoteMayBeginItem(s, p), std::nullopt};
    case 'c':
      return {!speedMayRaise(s, p, atEnd), std::nullopt};
    case '#':
      // Outside the skip a header's number may raise an error, and it is shown.
      return surveyHash(s, p, atEnd);
    default:
      // A NUL or a lone line feed.
      return {false, std::nullopt};
  }
}

// Where the item holding the byte at p begins, when the bytes the survey looks back on tell it.
std::optional<size_t> LogSurvey::itemStart(const Stretch& s, size_t p) const {
  const size_t low = p > kLookBehind ? p - kLookBehind : 0;
  const size_t end = lastMark(marks_.ends.data(), low, p);
  if (end != p) return afterEnd(std::string_view(s.bytes.data(), s.size), end);
  if (low == 0 && s.begin == knownStart_) return 0;
  return std::nullopt;
}

// The caller header whose "#" stands at p, if it is one; unsettled when the marks do not settle
// whether it is one or what its number is.
LogSurvey::Verdict LogSurvey::surveyHash(const Stretch& s, size_t p, bool atEnd) const {
  const char* b = s.bytes.data();
  // The common header: an item that begins seven bytes before "#", with a plain number after.
  if (p >= 8 && (b[p - 8] == '\n' || b[p - 8] == '\r' || b[p - 8] == ',') &&
      !isLeadingBlank(b[p - kHashColumn]) &&
      nextMark(marks_.ends.data(), p - kHashColumn, p) == p &&
      p + 1 + kHeaderNumberWidth <= s.size && p + 9 <= s.bytes.size()) {
    if (const std::uint64_t field = numberField(b + p + 1); isWrittenNumber(field)) {
      return {true, SurveyedHeader{0, field, s.begin + p}};
    }
  }
  return surveyAnyHash(s, p, atEnd);
}

LogSurvey::Verdict LogSurvey::surveyAnyHash(const Stretch& s, size_t p, bool atEnd) const {
  const char* b = s.bytes.data();
  const std::optional<size_t> start = itemStart(s, p);
  if (!start) {
    // The item began further back: "#" is in column 8 only if all between is blank.
    const size_t low = p - std::min(p, kLookBehind);
    return {!(p < kHashColumn || allAre(b + low, b + p - kHashColumn, isLeadingBlank)),
            std::nullopt};
  }
  size_t first = *start;
  while (first < p && isLeadingBlank(b[first])) ++first;
  if (first + kHashColumn != p) return {};
  const size_t end = nextMark(marks_.ends.data(), p, s.size);
  std::string_view item;
  if (end < s.size || atEnd) {
    item = trimmedUnquoted(std::string_view(b + *start, end - *start));
  } else {
    // The item goes on past what is read: its trailing spaces reach into the number only if
    // all the rest is spaces.
    const size_t numberEnd = p + 1 + kHeaderNumberWidth;
    if (allAre(b + numberEnd, b + s.size, isSpace)) return {false, std::nullopt};
    item = std::string_view(b + first, numberEnd - first);
  }
  try {
    if (const std::optional<Single> number = callerHeaderNumber(item)) {
      return {true, SurveyedHeader{*number, kNoField, s.begin + p}};
    }
    return {};
  } catch (const NumberedError&) {
    return {false, std::nullopt};
  }
}

// A double quote that only spaces stand before in its item begins a quoted item.
bool LogSurvey::quoteMayBeginItem(const Stretch& s, size_t p) const {
  const char* b = s.bytes.data();
  const size_t from = itemStart(s, p).value_or(p - std::min(p, kLookBehind));
  return allAre(b + from, b + p, isSpace);
}

// Whether the speed field of a "called at " at p may raise an error, in the scan or when its
// visit is committed: any number but a plain one is left to the plain scan.
bool LogSurvey::speedMayRaise(const Stretch& s, size_t p, bool atEnd) const {
  const char* b = s.bytes.data();
  if (p + kCalledAt.size() > s.size || std::string_view(b + p, kCalledAt.size()) != kCalledAt) {
    return false;
  }
  const size_t fieldStart = p + kSpeedOffset;
  const size_t fieldEnd = fieldStart + kSpeedWidth;
  if (fieldStart >= s.size || cannotRaise(b, s.size, s.bytes.size(), fieldStart, kSpeedWidth)) {
    return false;
  }
  size_t end = nextMark(marks_.ends.data(), p, s.size);
  if (end == s.size && !atEnd) {
    if (allAre(b + fieldEnd, b + s.size, isSpace)) return true;
    end = fieldEnd;
  } else {
    while (end > p + kCalledAt.size() && b[end - 1] == ' ') --end;
  }
  if (fieldStart >= end) return false;
  try {
    const Single speed =
        numericValue(std::string_view(b + fieldStart, std::min(end, fieldEnd) - fieldStart));
    return !(std::fabs(speed) < kLargestSafeSpeed);
  } catch (const NumberedError&) {
    return true;
  }
}

}  // namespace mosswick
