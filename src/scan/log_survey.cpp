#include "scan/log_survey.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/byte_search.h"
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

bool allAre(const char* from, const char* to, bool (*test)(char)) {
  return std::all_of(from, to, test);
}

bool isSpace(char c) {
  return c == ' ';
}

bool isItemEnd(char c) {
  return c == ',' || c == '\r';
}

// The first item end from `from` up to, not including, stop, or stop.
size_t firstItemEnd(const char* b, size_t from, size_t stop) {
  return static_cast<size_t>(findFirstOf<',', '\r'>(b + from, b + stop) - b);
}

// The last item end from `from` up to, not including, stop, or stop when none is.
size_t lastItemEnd(const char* b, size_t from, size_t stop) {
  for (size_t i = stop; i > from; --i) {
    if (isItemEnd(b[i - 1])) return i - 1;
  }
  return stop;
}

}  // namespace

void LogSurvey::mark(Stretch& s) {
  endLookedFrom_ = 1;
  endFound_ = 0;
  endBeforeOf_ = ~size_t{0};
  hashItemEnd_ = 0;
  spacesOf_ = ~size_t{0};
  std::memset(s.bytes.get() + s.size, ' ', LogMarks::kPadding);
  if constexpr (scanLayers::isOn(scanLayers::Layer::kVectorMarks)) {
    marks_.mark(
        s.bytes.get(), s.size,
        scanLayers::isOn(scanLayers::Layer::kAvx2) ? VectorUnit::kWidest : VectorUnit::kBaseline);
  } else {
    marks_.markPlainly(s.bytes.get(), s.size);
  }
}

// No item may come near the text limit. A chunk's line end stands no earlier than the byte
// before the chunk, and the bytes from there to the end of each chunk are counted as one item:
// longer than any item they hold, and still far within the limit in a log of lines.
bool LogSurvey::surveyEnds(const Stretch& s, size_t from, size_t to, bool atEnd) {
  constexpr size_t kChunk = LogMarks::kChunk;
  const size_t stop = atEnd ? s.size : to;
  for (size_t k = from / kChunk; k * kChunk < stop; ++k) {
    const std::uint64_t chunkEnd = s.begin + std::min(stop, (k + 1) * kChunk);
    if (chunkEnd - std::min(chunkEnd, lastEnd_) > kLongestItem) return false;
    if (marks_.lineEnds[k] != 0) {
      lastEnd_ = std::max(lastEnd_, s.begin + k * kChunk - (k > 0 ? 1 : 0));
    }
  }
  return true;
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
  const size_t end = lastItemEndBefore(s, low, p);
  if (end != p) return afterEnd(std::string_view(s.bytes.get(), s.size), end);
  if (low == 0 && s.begin == knownStart_) return 0;
  return std::nullopt;
}

// The caller header whose "#" stands at p, if it is one; unsettled when the marks do not settle
// whether it is one or what its number is.
LogSurvey::Verdict LogSurvey::surveyHash(const Stretch& s, size_t p, bool atEnd) const {
  const char* b = s.bytes.get();
  // The common header: an item that begins seven bytes before "#", with a plain number after.
  if (p >= 8 && (b[p - 8] == '\n' || b[p - 8] == '\r' || b[p - 8] == ',') &&
      !isLeadingBlank(b[p - kHashColumn]) && firstItemEnd(b, p - kHashColumn, p) == p &&
      p + 1 + kHeaderNumberWidth <= s.size && p + 9 <= s.room) {
    if (const std::uint64_t field = numberField(b + p + 1); isWrittenNumber(field)) {
      return {true, SurveyedHeader{0, field, s.begin + p}};
    }
  }
  return surveyAnyHash(s, p, atEnd);
}

LogSurvey::Verdict LogSurvey::surveyAnyHash(const Stretch& s, size_t p, bool atEnd) const {
  const char* b = s.bytes.get();
  const std::optional<size_t> start = itemStart(s, p);
  if (!start) {
    // The item began further back: "#" is in column 8 only if all between is blank. A byte
    // that is not stands at or after the item's first, so no later "#" of the item is in
    // column 8 either.
    const size_t low = p - std::min(p, kLookBehind);
    if (p < kHashColumn) return {false, std::nullopt};
    const char* nonBlank = std::find_if_not(b + low, b + p - kHashColumn, isLeadingBlank);
    if (nonBlank == b + p - kHashColumn) return {false, std::nullopt};
    hashAt_ = p;
    hashFirst_ = static_cast<size_t>(nonBlank - b);
    hashItemEnd_ = itemEndFrom(s, p);
    return {};
  }
  size_t first = *start;
  while (first < p && isLeadingBlank(b[first])) ++first;
  const size_t end = itemEndFrom(s, p);
  hashAt_ = p;
  hashFirst_ = first;
  hashItemEnd_ = end;
  if (first + kHashColumn != p) return {};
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

// The last item end from low up to p, or p when none is. The search from the last mark's place
// is kept: the marks of one item look back on the same bytes, which a line of many "#" or double
// quotes would otherwise have searched again for each.
size_t LogSurvey::lastItemEndBefore(const Stretch& s, size_t low, size_t p) const {
  size_t end = p;
  if (endBeforeOf_ > p || low < endBeforeLow_) {
    end = lastItemEnd(s.bytes.get(), low, p);
  } else {
    end = lastItemEnd(s.bytes.get(), std::max(low, endBeforeOf_), p);
    // None since the last place: the end found before it, if it is not before low.
    if (end == p && endBefore_ != endBeforeOf_ && endBefore_ >= low) end = endBefore_;
  }
  endBeforeOf_ = p;
  endBeforeLow_ = low;
  endBefore_ = end;
  return end;
}

// The first item end at or after p, or the stretch's size.
size_t LogSurvey::itemEndFrom(const Stretch& s, size_t p) const {
  if (p < endLookedFrom_ || p > endFound_) {
    endLookedFrom_ = p;
    endFound_ = firstItemEnd(s.bytes.get(), p, s.size);
  }
  return endFound_;
}

// Where the spaces before `end` begin: the marks of one item look from the same end.
size_t LogSurvey::spacesBefore(const Stretch& s, size_t end) const {
  if (spacesOf_ != end) {
    spacesOf_ = end;
    spacesFrom_ = end;
    while (spacesFrom_ > 0 && s.bytes[spacesFrom_ - 1] == ' ') --spacesFrom_;
  }
  return spacesFrom_;
}

// A double quote that only spaces stand before in its item begins a quoted item.
bool LogSurvey::quoteMayBeginItem(const Stretch& s, size_t p) const {
  const char* b = s.bytes.get();
  const size_t from = itemStart(s, p).value_or(p - std::min(p, kLookBehind));
  return allAre(b + from, b + p, isSpace);
}

// Whether the speed field of a "called at " at p may raise an error, in the scan or when its
// visit is committed: any number but a plain one is left to the plain scan.
bool LogSurvey::speedMayRaise(const Stretch& s, size_t p, bool atEnd) const {
  const char* b = s.bytes.get();
  if (p + kCalledAt.size() > s.size || std::string_view(b + p, kCalledAt.size()) != kCalledAt) {
    return false;
  }
  const size_t fieldStart = p + kSpeedOffset;
  const size_t fieldEnd = fieldStart + kSpeedWidth;
  if (fieldStart >= s.size || cannotRaise(b, s.size, s.room, fieldStart, kSpeedWidth)) {
    return false;
  }
  size_t end = itemEndFrom(s, p);
  if (end == s.size && !atEnd) {
    if (allAre(b + fieldEnd, b + s.size, isSpace)) return true;
    end = fieldEnd;
  } else {
    end = std::max(spacesBefore(s, end), p + kCalledAt.size());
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
