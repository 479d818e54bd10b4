#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/number.h"
#include "scan/kept_blocks.h"
#include "scan/log_layout.h"
#include "scan/log_marks.h"
#include "scan/number_fields.h"
#include "scan/scan_layers.h"

namespace mosswick {

// A caller header the survey takes: its number as the host writes it (its field), or as read
// (the field kNoField), and where its "#" stands.
struct SurveyedHeader {
  Single number;
  std::uint64_t field;
  std::uint64_t at;
};

// The survey of the log block by block, from the marks of each: whether its bytes hold only
// what the scan of the log's last blocks settles, and the caller headers they hold, for the
// skip and the screen. A double quote that begins an item, a NUL, a lone line feed, a number
// that may raise an error or an item near the text limit are bytes it cannot settle.
class LogSurvey {
 public:
  // An item this long, or near it, is left to the plain scan, which raises the text limit's
  // error where the item stands.
  static constexpr std::uint64_t kLongestItem = 32000;
  // A local speed this large may overflow when a visit is committed.
  static constexpr float kLargestSafeSpeed = 1e30f;

  // What the survey of bytes found: that it settles them, a byte it cannot settle, or the Ctrl-Z
  // that the log ends at (ctrlZAt()), which the bytes before it are to be surveyed to again.
  enum class Found { kSettled, kUnsettled, kCtrlZ };

  // Marks the stretch's bytes, after padding them for the vector pass.
  void mark(Stretch& s);
  // Surveys the bytes [from, to) of the stretch last marked, which the log ends with when atEnd,
  // giving each caller header to take(header) in their order.
  template <class TakeHeader>
  Found survey(const Stretch& s, size_t from, size_t to, bool atEnd, TakeHeader&& take) {
    if (!surveyEnds(s, from, to, atEnd)) return Found::kUnsettled;
    return surveyEvents(s, from, to, atEnd, take);
  }
  // Where the Ctrl-Z the last survey found stands in its stretch.
  size_t ctrlZAt() const { return ctrlZAt_; }
  // An item begins at `at`, and nothing before it is surveyed.
  void startAt(std::uint64_t at) { lastEnd_ = knownStart_ = at; }
  // Where the survey last started: an item begins there.
  std::uint64_t knownStart() const { return knownStart_; }

 private:
  // What a mark that is not the host's own line settles: whether it does, and the header it is.
  struct Verdict {
    bool settled = true;
    std::optional<SurveyedHeader> header;
  };

  // How far a caller header's "#" stands from its item's first byte.
  static constexpr size_t kHashColumn = logLayout::kHeaderMarkColumn - 1;

  // Whether the "#" at p follows another in the same item, whose first byte is not 7 before it:
  // it stands in no header's column, and a line of many "#" is looked back on once.
  bool isHashAfterAnother(size_t p) const {
    return p > hashAt_ && p < hashItemEnd_ && hashFirst_ + kHashColumn != p;
  }
  bool surveyEnds(const Stretch& s, size_t from, size_t to, bool atEnd);
  template <class TakeHeader>
  Found surveyEvents(const Stretch& s, size_t from, size_t to, bool atEnd, TakeHeader& take);
  Verdict surveyMark(const Stretch& s, size_t p, bool atEnd) const;
  Verdict surveyHash(const Stretch& s, size_t p, bool atEnd) const;
  Verdict surveyAnyHash(const Stretch& s, size_t p, bool atEnd) const;
  std::optional<size_t> itemStart(const Stretch& s, size_t p) const;
  size_t lastItemEndBefore(const Stretch& s, size_t low, size_t p) const;
  size_t itemEndFrom(const Stretch& s, size_t p) const;
  size_t spacesBefore(const Stretch& s, size_t end) const;
  bool quoteMayBeginItem(const Stretch& s, size_t p) const;
  bool speedMayRaise(const Stretch& s, size_t p, bool atEnd) const;

  LogMarks marks_;
  // No later than the last item end: where the last chunk with a line end begins.
  std::uint64_t lastEnd_ = 0;
  // The last item end looked for in the stretch last marked, and from where: the marks of one
  // item look for the same end, and are met in their order.
  mutable size_t endLookedFrom_ = 1;
  mutable size_t endFound_ = 0;
  // The last search back for an item end in that stretch: from where, down to where, and what
  // it found (where it looked from, when none).
  mutable size_t endBeforeOf_ = ~size_t{0};
  mutable size_t endBeforeLow_ = 0;
  mutable size_t endBefore_ = 0;
  // The "#" last surveyed in full whose item's start was known, its item's first byte after
  // leading blanks, and the item's end.
  mutable size_t hashAt_ = 0;
  mutable size_t hashFirst_ = 0;
  mutable size_t hashItemEnd_ = 0;
  // The item end whose spaces before it were last measured, and where they begin.
  mutable size_t spacesOf_ = ~size_t{0};
  mutable size_t spacesFrom_ = 0;
  size_t ctrlZAt_ = 0;
  // Where an item is known to begin that nothing before it is surveyed for: the first byte
  // surveyed, or where the scan item by item ended.
  std::uint64_t knownStart_ = 0;
};

namespace surveyForms {

constexpr std::string_view kCalledAt = "called at ";
using logLayout::kSpeedOffset;
using logLayout::kSpeedWidth;
// The host's own header and name line, eight bytes at a time: the line end and "Caller " before a
// header's "#", and the first eight bytes of "called at ", then its last two.
constexpr std::uint64_t kHostHeaderStart = wordOf("\nCaller ");
constexpr std::uint64_t kCalledAtStart = wordOf(kCalledAt);
constexpr std::uint16_t kCalledAtEnd = static_cast<std::uint16_t>(kCalledAt[8] | kCalledAt[9] << 8);

// Whether the "#" at p of the bytes read, padded as for the marks, begins the number of a header
// in the host's own form. A number field that runs into the padding ends in a space, which no
// number the host writes does.
inline bool isHostHeader(const char* b, size_t p) {
  return p >= 8 && wordAt(b + p - 8) == kHostHeaderStart && isWrittenNumber(numberField(b + p + 1));
}

// Whether the "c" at p of the bytes read, padded as for the marks, begins no "called at ", or one
// whose speed field holds digits and blanks alone. Of a field that runs into the padding the
// bytes read are tested, as its item ends there.
inline bool isNoSpeedOrHostSpeed(const char* b, size_t p) {
  if (wordAt(b + p) != kCalledAtStart) return true;
  std::uint16_t end;
  std::memcpy(&end, b + p + 8, sizeof end);
  return end == kCalledAtEnd && isDigitsAndSpaces(wordAt(b + p + kSpeedOffset), kSpeedWidth);
}

// Whether the double quote at p of the bytes read follows, after any spaces, a byte that cannot
// end the item before: it begins no quoted item, as all before it in its item are spaces only
// when that item begins at it or after spaces.
inline bool isQuoteInsideItem(const char* b, size_t p) {
  while (p > 0 && b[p - 1] == ' ') --p;
  if (p == 0) return false;
  const char before = b[p - 1];
  return before != ',' && before != '\r' && before != '\n';
}

}  // namespace surveyForms

// The bytes the events stand for must settle what they may change. The lines the host writes
// settle at once: a caller header that begins its line with "Caller #" and a number as the host
// writes it, and a "called at " whose speed is digits and blanks, as does a "ca" that begins no
// "called at "; surveyMark settles every form.
// The bench's rows "without host lines" show what it gains; with callgrind on its log of 64 MiB a
// full scan takes 1.25 instructions a byte, 2.01 with surveyMark for the host's lines too.
// A "#" after another in its item, and a double quote inside an item, settle at once too: a line
// of many would otherwise cost several times what reading it item by item costs.
template <class TakeHeader>
LogSurvey::Found LogSurvey::surveyEvents(const Stretch& s, size_t from, size_t to, bool atEnd,
                                         TakeHeader& take) {
  using surveyForms::isHostHeader;
  using surveyForms::isNoSpeedOrHostSpeed;
  using surveyForms::isQuoteInsideItem;
  constexpr bool hostLinesAtOnce = scanLayers::isOn(scanLayers::Layer::kHostLines);
  const char* b = s.bytes.get();
  const std::uint32_t* events = marks_.events.get();
  // The place past every byte after the last event ends the search.
  for (const std::uint32_t* e = std::lower_bound(events, events + marks_.eventCount, from);; ++e) {
    const size_t p = *e;
    if (p >= to) return Found::kSettled;
    const char c = b[p];
    if (hostLinesAtOnce && c == '#' && isHostHeader(b, p)) {
      take(SurveyedHeader{0, numberField(b + p + 1), s.begin + p});
      continue;
    }
    if (hostLinesAtOnce && c == 'c' && isNoSpeedOrHostSpeed(b, p)) continue;
    if (c == '#' ? isHashAfterAnother(p) : c == '"' && isQuoteInsideItem(b, p)) continue;
    if (c == '\x1A') {
      ctrlZAt_ = p;
      return Found::kCtrlZ;
    }
    const Verdict verdict = surveyMark(s, p, atEnd);
    if (!verdict.settled) return Found::kUnsettled;
    if (verdict.header) take(*verdict.header);
  }
}

}  // namespace mosswick
