#include "scan/quick_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/continued_source.h"
#include "base/error.h"
#include "base/item_reader.h"
#include "base/number_text.h"
#include "base/text.h"
#include "scan/caller_header.h"
#include "scan/held_display.h"
#include "scan/kept_blocks.h"
#include "scan/kept_scan.h"
#include "scan/last_report_watch.h"
#include "scan/line_scanner.h"
#include "scan/log_marks.h"
#include "scan/log_survey.h"
#include "scan/no_display.h"
#include "scan/number_fields.h"
#include "scan/scan_layers.h"
#include "scan/shown_numbers.h"

namespace mosswick {
namespace {

// How far the tests of a mark look ahead: the speed field ends 52 bytes after "called at "
// begins.
constexpr size_t kLookAhead = KeptBlocks::kLookAhead;
// The display is brought up to date every this many blocks (4 MiB): still hundreds of times a
// second, more than a screen shows, and seldom enough that its cost is lost in the scan's.
constexpr std::uint64_t kBlocksPerReport = 64;
// The bytes before a block's end that bring the display up to date.
constexpr size_t kReportBytes = 1024;

// The skip ends by blanking the activity line as far as a search number of a text this much
// shorter reaches.
constexpr int kLongestBlanked = 13;

class QuickScan {
 public:
  QuickScan(const ResumeTarget& target, Single sysopSpeed, ScanDisplay& display, ByteSource& log)
      : target_(target),
        sysopSpeed_(sysopSpeed),
        display_(display),
        blockSize_(log.blockSize()),
        blocks_(blockSize_) {}

  QuickScanResult run(ByteSource& log, ScanState& state, CallerWindow& window);

 private:
  bool takeFirstSkipItem(ByteSource& log);
  bool survey(bool atEnd);
  void endAt(size_t at);
  void backToTheBlocksStart();
  void takeHeader(Single number, std::uint64_t at);
  void takeHeader(std::uint64_t field, std::uint64_t at);
  void meetTarget(std::uint64_t at);
  void showWhatTheSkipMet(bool skippedBefore);
  Single skipNumber();
  void report(size_t to);
  // Where in the kept bytes the scan is known, an item boundary, with its state there.
  struct Beginning {
    size_t at;
    ScanState state;
    CallerWindow window;
  };
  std::optional<Beginning> scanBeginning(const KeptBytes& kept) const;
  bool scanKept(const KeptBytes& kept, size_t end, ScanState& state, CallerWindow& window,
                ScanDisplay& display);
  bool scanEnd(ScanState& state, CallerWindow& window);
  bool scanKeptEnd(ScanState& state, CallerWindow& window, ScanDisplay& display);
  bool scanWithoutSkip(ScanState& state, CallerWindow& window);
  enum class Plainly { kRefused, kEnded, kSkipMissedTarget, kGoesOn };
  Plainly goOnPlainly(ByteSource* rest, ScanState& state, CallerWindow& window);
  std::optional<size_t> boundaryBefore(const KeptBytes& kept, bool skipped) const;
  std::optional<Single> skipStateAt(std::uint64_t boundaryAt, ScanState& state) const;
  void takeTheLogBack(const ContinuedSource& items, std::uint64_t from);
  bool skipItemShown(ContinuedSource& items, Text& scratch, std::uint64_t from, ScanState& at);

  bool skipping() const { return target_.skipRequested && !targetMet_; }
  Stretch& current() { return blocks_.current(); }
  const Stretch& current() const { return blocks_.current(); }

  const ResumeTarget& target_;
  Single sysopSpeed_;
  LastReportWatch display_;
  // The log's reads, which the scan item by item reads in too.
  size_t blockSize_;
  KeptBlocks blocks_;
  LogSurvey survey_;
  // Where the survey has come to, and how far the last survey reached.
  std::uint64_t surveyed_ = 0;
  std::uint64_t surveyTo_ = 0;
  // The state and window the run begins with, and the latest point of the log where the scan's
  // state is known, with that state: the first byte surveyed, the end of the scan item by item.
  ScanState startState_;
  CallerWindow startWindow_;
  struct KnownPoint {
    std::uint64_t at;
    ScanState state;
    CallerWindow window;
  };
  std::optional<KnownPoint> known_;
  // The resume skip's caller number, read or as its field (numberOf); the target's field; and
  // where its "#" stands once met.
  Single skipNumber_ = 0;
  std::uint64_t skipField_ = kNoField;
  // The last header the skip took, with the number before it; and the skip as the last block's
  // survey began.
  struct SkipHeader {
    bool taken = false;
    std::uint64_t at = 0;
    Single numberBefore = 0;
    std::uint64_t fieldBefore = kNoField;
  };
  SkipHeader lastSkipHeader_;
  struct SkipBefore {
    bool skipping = false;
    Single number = 0;
    std::uint64_t field = kNoField;
    SkipHeader lastHeader;
  };
  SkipBefore skipBefore_;
  // The numbers of long texts that the skip took in the block being surveyed and no later one
  // as long covers.
  std::vector<ShownNumber> longShown_;
  // Whether the run without a skip is not known past a stretch the skip read item by item: an
  // item there would have raised an error in it, which ends it there, or the numbers it showed
  // there are not known.
  bool withoutSkipUnknown_ = false;
  std::uint64_t targetField_ = kNoField;
  bool targetMet_ = false;
  std::uint64_t targetAt_ = 0;
  bool endedAtCtrlZ_ = false;
  // The skip's first item, which a run without a skip scans as its first.
  std::string firstSkipItem_;
  // The caller numbers shown past the skip.
  ShownNumbers shown_;
  // The scan of the last bytes of a block, for the display, with what it showed last.
  ScanState reportState_;
  CallerWindow reportWindow_;
};

QuickScanResult QuickScan::run(ByteSource& log, ScanState& state, CallerWindow& window) {
  QuickScanResult result;
  skipNumber_ = state.visit.callerNumber;
  targetField_ = writtenNumber(target_.targetNumber);
  startState_ = state;
  startWindow_ = window;
  if (!skipping()) known_ = KnownPoint{0, state, window};
  try {
    if (skipping() && !takeFirstSkipItem(log)) {
      // The log ends before the skip's first item: a run without a skip scans nothing.
      display_.clearActivityLine();
      state = ScanState{};
      return {true, true, skipNumber_};
    }
    for (;;) {
      const bool more = blocks_.readNext(log, surveyed_);
      if (survey(!more)) {
        if (!more || endedAtCtrlZ_) break;
        continue;
      }
      switch (goOnPlainly(more && !endedAtCtrlZ_ ? &log : nullptr, state, window)) {
        case Plainly::kRefused:
          return result;
        case Plainly::kEnded:
          result.settled = !display_.lastBroughtUpToDate;
          return result;
        case Plainly::kSkipMissedTarget:
          return {false, true, skipNumber()};
        case Plainly::kGoesOn:
          break;
      }
    }
  } catch (const NumberedError&) {
    // A read that fails is met again by the plain scan, at the item where it stands.
    return result;
  }
  if (skipping()) {
    result.skipMissedTarget = true;
    result.skipCallerNumber = skipNumber();
    result.settled = !withoutSkipUnknown_ && scanWithoutSkip(state, window);
  } else {
    result.settled = scanEnd(state, window);
  }
  // A report that brought the display up to date, with none after it, leaves the log to the
  // plain scan, whose screen is drawn again.
  result.settled = result.settled && !display_.lastBroughtUpToDate;
  return result;
}

// The skip's first item is read and tested as the plain skip does: it compares the caller
// number after that item whatever the item is, so a target that the resume number already
// equals (from 268,435,488 in size on, ten less rounds back to it) is met there, and the item
// shows the resume number unless it is a header. After it the number changes at headers only.
// False when the log ends before the item.
bool QuickScan::takeFirstSkipItem(ByteSource& log) {
  ScanState skipState;
  skipState.visit.callerNumber = skipNumber_;
  Text scratch;
  try {
    const std::string_view item = readTextItem(log, scratch);
    firstSkipItem_ = item;
    if (skipItem(item, target_, skipState, display_)) {
      targetMet_ = true;
      known_ = KnownPoint{0, startState_, startWindow_};
      known_->state.visit.callerNumber = target_.targetNumber;
    }
  } catch (const NumberedError& error) {
    if (error.code() != kInputPastEndOfFile) throw;
    return false;
  }
  skipNumber_ = skipState.visit.callerNumber;
  return true;
}

bool QuickScan::survey(bool atEnd) {
  shown_.beginBlock();
  skipBefore_ = {skipping(), skipNumber_, skipField_, lastSkipHeader_};
  Stretch& s = current();
  const size_t from = static_cast<size_t>(surveyed_ - s.begin);
  // The last bytes are surveyed with the next block, which they look ahead into; the log may
  // end in them at a Ctrl-Z. The survey meets one before them as a mark.
  size_t to = atEnd ? s.size : std::max(from, s.size - std::min(s.size, kLookAhead));
  if (const void* ctrlZ = std::memchr(s.bytes.get() + to, ByteSource::kCtrlZ, s.size - to)) {
    endAt(static_cast<size_t>(static_cast<const char*>(ctrlZ) - s.bytes.get()));
    atEnd = true;
    to = s.size;
  }
  survey_.mark(s);
  surveyTo_ = s.begin + to;
  const auto take = [this](const SurveyedHeader& header) {
    if (header.field != kNoField) {
      takeHeader(header.field, header.at);
    } else {
      takeHeader(header.number, header.at);
    }
  };
  switch (survey_.survey(s, from, to, atEnd, take)) {
    case LogSurvey::Found::kUnsettled:
      return false;
    case LogSurvey::Found::kCtrlZ:
      // What the survey took before it, it took looking past where the log ends: the block is
      // surveyed again up to the Ctrl-Z, as the log's last.
      backToTheBlocksStart();
      endAt(survey_.ctrlZAt());
      return survey(true);
    case LogSurvey::Found::kSettled:
      break;
  }
  surveyed_ = s.begin + to;
  showWhatTheSkipMet(skipBefore_.skipping);
  report(to);
  return true;
}

// The log ends at the Ctrl-Z at `at` of the current block.
void QuickScan::endAt(size_t at) {
  current().size = at;
  endedAtCtrlZ_ = true;
}

// Back to the skip and the numbers as the survey of the current block began.
void QuickScan::backToTheBlocksStart() {
  shown_.backToTheBlocksStart();
  skipNumber_ = skipBefore_.number;
  skipField_ = skipBefore_.field;
  lastSkipHeader_ = skipBefore_.lastHeader;
  targetMet_ = target_.skipRequested && !skipBefore_.skipping;
  longShown_.clear();
}

// A header's number is shown by the scan after the skip's target, or, while the skip reads, by
// the scan of the run without a skip that a skip meeting no target ends with.
void QuickScan::takeHeader(Single number, std::uint64_t at) {
  const int length = static_cast<int>(numberText(number).size());
  const bool inSkip = skipping();
  shown_.note({number, length, kNoField, at}, !inSkip);
  if (!inSkip) return;
  lastSkipHeader_ = {true, at, skipNumber_, skipField_};
  skipNumber_ = number;
  skipField_ = kNoField;
  if (number == target_.targetNumber) {
    meetTarget(at);
  } else if (length >= kLongestBlanked) {
    // Its text reaches past what the blank that ends the skip writes over, where it stays as it
    // does after the plain skip: shown with the block's end, unless a later one covers it.
    while (!longShown_.empty() && longShown_.back().length <= length) longShown_.pop_back();
    longShown_.push_back({number, length, kNoField, at});
  }
}

// The same for a number as the host writes it: its bytes are compared with the target's, and
// read only when the number is shown. The bench's rows "without number fields" show what it
// gains; with callgrind on its log of 64 MiB a full scan takes 1.25 instructions a byte, 2.19
// with each header's number read and its text made.
inline void QuickScan::takeHeader(std::uint64_t field, std::uint64_t at) {
  if constexpr (!scanLayers::isOn(scanLayers::Layer::kNumberFields)) {
    takeHeader(valueOfWrittenNumber(field), at);
    return;
  }
  // The text is a space and the digits, which follow the field's leading spaces.
  const int leadingSpaces = static_cast<int>(leadingSpaceBits(field) / 8);
  // Read once: the note's stores might otherwise be taken to change it.
  const bool inSkip = skipping();
  shown_.note({0, 1 + static_cast<int>(kHeaderNumberWidth) - leadingSpaces, field, at}, !inSkip);
  if (!inSkip) return;
  lastSkipHeader_ = {true, at, skipNumber_, skipField_};
  skipField_ = field;
  if (field == targetField_) meetTarget(at);
}

// The scan after the target shows only the numbers after it, on an activity line blanked.
void QuickScan::meetTarget(std::uint64_t at) {
  targetMet_ = true;
  targetAt_ = at;
  shown_.clear();
}

// What the skip showed in the block the survey settled, in its order, once it is known that
// the survey does settle it: a block it refuses is read again item by item.
void QuickScan::showWhatTheSkipMet(bool skippedBefore) {
  for (const ShownNumber& shown : longShown_) {
    display_.showSkipProgress();
    display_.showSearchNumber(shown.number);
  }
  longShown_.clear();
  if (skippedBefore && !skipping()) {
    display_.showSkipProgress();
    display_.clearActivityLine();
  }
}

Single QuickScan::skipNumber() {
  skipNumber_ = numberOf(skipNumber_, skipField_);
  skipField_ = kNoField;
  return skipNumber_;
}

// Shows what the plain skip or scan would show at the end of the bytes surveyed.
void QuickScan::report(size_t to) {
  if (skipping()) {
    display_.showSkipProgress();
    display_.showSearchNumber(skipNumber());
    return;
  }
  if (blocks_.index() % kBlocksPerReport != 0) return;
  const Stretch& s = current();
  const std::string_view bytes(s.bytes.get(), to);
  // Only what the scan reads: the items after the skip's target.
  size_t from = to > kReportBytes ? to - kReportBytes : 0;
  if (targetMet_ && targetAt_ >= s.begin)
    from = std::max(from, static_cast<size_t>(targetAt_ - s.begin));
  const size_t start = firstEnd(bytes, from);
  const size_t stop = bytes.find_last_of(",\r");
  if (start >= stop || stop == std::string_view::npos) return;
  display_.bringingUpToDate = true;
  scanItems(bytes.substr(afterEnd(bytes, start), stop - afterEnd(bytes, start) + 1), sysopSpeed_,
            reportState_, reportWindow_, display_);
  display_.bringingUpToDate = false;
}

// Where the state of the scan is known in the kept bytes, when they hold it, with that state:
// the log's second item, the item after the skip's target, or where a scan item by item ended.
std::optional<QuickScan::Beginning> QuickScan::scanBeginning(const KeptBytes& kept) const {
  if (known_) {
    if (known_->at < kept.from) return std::nullopt;
    return Beginning{static_cast<size_t>(known_->at - kept.from), known_->state, known_->window};
  }
  if (!targetMet_ || targetAt_ < kept.from) return std::nullopt;
  ScanState begun = startState_;
  begun.visit.callerNumber = target_.targetNumber;
  const size_t end = firstEnd(kept.bytes, static_cast<size_t>(targetAt_ - kept.from));
  return Beginning{end < kept.bytes.size() ? afterEnd(kept.bytes, end) : kept.bytes.size(), begun,
                   startWindow_};
}

// Scans the kept bytes up to `end`, an item boundary or their end, from where the scan's state
// is known when they hold it, or else from the first item boundary in them twice, and gives the
// state and window that the scan of the whole log has at `end`, when that settles them. The
// numbers that no later one covered are shown first, as the plain scan showed them.
bool QuickScan::scanKept(const KeptBytes& kept, size_t end, ScanState& state, CallerWindow& window,
                         ScanDisplay& display) {
  shown_.showUncovered(display);
  const std::string_view bytes = std::string_view(kept.bytes).substr(0, end);
  std::optional<Beginning> beginning = scanBeginning(kept);
  if (!beginning) return settleFromFirstBoundary(bytes, sysopSpeed_, state, window, display);
  if (beginning->at > end) return false;
  // Far from where the state is known, the last bytes may settle the end for less: they are
  // scanned twice.
  const size_t known = end - beginning->at;
  if (known > 2 * kSettledTail &&
      settleFromFirstBoundary(bytes, sysopSpeed_, state, window, display, known / 2)) {
    return true;
  }
  if (!scanItems(bytes.substr(beginning->at), sysopSpeed_, beginning->state, beginning->window,
                 display)) {
    return false;
  }
  state = beginning->state;
  window = beginning->window;
  return true;
}

bool QuickScan::scanEnd(ScanState& state, CallerWindow& window) {
  return scanKeptEnd(state, window, display_);
}

// The kept bytes at the log's end: their last bytes first, copied alone, as most logs end ten
// visits in far less than the blocks hold; all of them where those do not settle the end.
bool QuickScan::scanKeptEnd(ScanState& state, CallerWindow& window, ScanDisplay& display) {
  const KeptBytes last = blocks_.bytes(2 * kSettledTail);
  HeldDisplay held;
  if (scanKept(last, last.bytes.size(), state, window, held)) {
    held.passOn(display);
    return true;
  }
  if (last.bytes.size() < 2 * kSettledTail) return false;
  const KeptBytes kept = blocks_.bytes();
  return scanKept(kept, kept.bytes.size(), state, window, display);
}

// A skip that met no target ends as a run without a skip, which scans the log from the skip's
// first item: the survey surveyed for that run too, and took the numbers it shows. Where the
// kept blocks do not settle its end, the log is read again (the run sequence does that), so
// what the scan here showed is held until it is known to be the end.
bool QuickScan::scanWithoutSkip(ScanState& state, CallerWindow& window) {
  HeldDisplay held;
  held.clearActivityLine();
  ScanState begun;
  CallerWindow scanned;
  LineScanner scanner(begun, scanned, sysopSpeed_, held);
  try {
    scanner.scanLine(firstSkipItem_);
  } catch (const NumberedError&) {
    return false;
  }
  // The run without a skip is known after that item.
  known_ = KnownPoint{0, begun, scanned};
  if (!scanKeptEnd(begun, scanned, held)) return false;
  held.passOn(display_);
  state = begun;
  window = scanned;
  return true;
}

// What the survey met in the last block and could not settle is read item by item, the plain
// way, from the last item boundary before it, on the log as it is read on, until the survey can
// take the log again at an item's start past what it refused. Every byte before that boundary
// was surveyed, so every comma and carriage return there ends an item; the skip's number there
// is the last header's before it, and the scan's state the kept blocks' to settle. Where they
// do not, the log is read again from its start.
QuickScan::Plainly QuickScan::goOnPlainly(ByteSource* rest, ScanState& state,
                                          CallerWindow& window) {
  const KeptBytes kept = blocks_.bytes();
  // A target the refused block's survey met is met again, item by item.
  const bool skipped = skipBefore_.skipping;
  targetMet_ = targetMet_ && !skipped;
  longShown_.clear();
  const std::optional<size_t> boundary = boundaryBefore(kept, skipped);
  if (!boundary) return Plainly::kRefused;
  const std::uint64_t from = kept.from + *boundary;
  ScanState at = startState_;
  CallerWindow atWindow = startWindow_;
  std::optional<Single> spanning;
  // What the survey took from an item at or after the boundary may be what its bytes seemed to
  // hold before the bytes that it could not settle: the numbers kept in the refused block, and
  // that of the header that spans the block's start, which the scan item by item shows again,
  // are taken back. (A target met there puts the state's known point past the refused block's
  // start.)
  // (The numbers the skip took cannot all be taken back: the run without a skip, which a skip
  // meeting no target ends as, is then not known past them.)
  const bool numbersTakenBack = shown_.takeBackFrom(from);
  if (skipped) {
    withoutSkipUnknown_ = withoutSkipUnknown_ || !numbersTakenBack;
    spanning = skipStateAt(from, at);
  } else if (!numbersTakenBack || !scanKept(kept, *boundary, at, atWindow, display_)) {
    return Plainly::kRefused;
  }
  ContinuedSource items(std::string_view(kept.bytes).substr(*boundary), rest, blockSize_);
  Text scratch;
  bool inSkip = skipped;
  // Where the log ends in the kept bytes, they are read to that end.
  const std::uint64_t stopAt = rest == nullptr ? ~std::uint64_t{0} : surveyTo_;
  try {
    if (skipped) {
      // The survey showed the number it took from the item at the boundary: the item must give
      // it, else what the screen shows is not what the plain skip shows.
      inSkip = !skipItemShown(items, scratch, from, at);
      if (spanning && at.visit.callerNumber != *spanning) return Plainly::kRefused;
      while (inSkip && !items.ended() && from + items.taken() < stopAt) {
        inSkip = !skipItemShown(items, scratch, from, at);
      }
      if (inSkip && items.ended()) readTextItem(items, scratch);
      if (inSkip) {
        skipNumber_ = at.visit.callerNumber;
        skipField_ = kNoField;
        lastSkipHeader_ = {};
        takeTheLogBack(items, from);
        return Plainly::kGoesOn;
      }
      targetMet_ = true;
    }
    LineScanner scanner(at, atWindow, sysopSpeed_, display_);
    if (!skipped) scanner.scanLine(readTextItem(items, scratch));
    while (!items.ended() && from + items.taken() < stopAt) {
      scanner.scanLine(readTextItem(items, scratch));
    }
    // The last item ended at the log's end, or at a Ctrl-Z: the next read meets it.
    if (items.ended()) readTextItem(items, scratch);
  } catch (const NumberedError& error) {
    if (inSkip && error.code() == kInputPastEndOfFile) {
      skipNumber_ = at.visit.callerNumber;
      skipField_ = kNoField;
      return Plainly::kSkipMissedTarget;
    }
    // The screen shows the skip's numbers as it would after the blank that ends the skip; an
    // error that ends the skip leaves every number's cells, which the plain skip shows.
    if (inSkip) return Plainly::kRefused;
    // The log's end, or an error that ends the scan there as it ends the plain one.
    state = at;
    window = atWindow;
    return Plainly::kEnded;
  }
  takeTheLogBack(items, from);
  // The screen shows what the scan item by item showed.
  shown_.clear();
  known_ = KnownPoint{surveyed_, at, atWindow};
  return Plainly::kGoesOn;
}

// One item of the skip read item by item, which the run without a skip that a skip meeting no
// target ends as scans too: a header's number is noted, as the survey notes those it takes, and
// the item is scanned from any state, for an error it raises, which only its bytes raise (the
// local speed is one that no commit overflows).
bool QuickScan::skipItemShown(ContinuedSource& items, Text& scratch, std::uint64_t from,
                              ScanState& at) {
  const std::uint64_t start = from + items.taken();
  const std::string_view item = readTextItem(items, scratch);
  if (const std::optional<Single> number = callerHeaderNumber(item)) {
    shown_.note({*number, static_cast<int>(numberText(*number).size()), kNoField, start}, false);
  }
  ScanState anyState;
  CallerWindow anyWindow;
  NoDisplay none;
  try {
    LineScanner(anyState, anyWindow, sysopSpeed_, none).scanLine(item);
  } catch (const NumberedError&) {
    withoutSkipUnknown_ = true;
  }
  return skipItem(item, target_, at, display_);
}

// The last item boundary before the refused block, at or after where the scan's state (or in
// the skip, an item's start) is known: the bytes before that may not have been surveyed. None
// when the item that holds what the survey met reaches back past that.
std::optional<size_t> QuickScan::boundaryBefore(const KeptBytes& kept, bool skipped) const {
  if (surveyed_ < kept.from) return std::nullopt;
  const size_t surveyedEnd = static_cast<size_t>(surveyed_ - kept.from);
  std::optional<size_t> known;
  if (skipped) {
    const std::uint64_t knownStart = survey_.knownStart();
    if (knownStart >= kept.from) known = static_cast<size_t>(knownStart - kept.from);
  } else if (const std::optional<Beginning> beginning = scanBeginning(kept)) {
    known = beginning->at;
  }
  if (known && *known > surveyedEnd) return std::nullopt;
  const size_t lastEnd =
      surveyedEnd == 0 ? std::string::npos : kept.bytes.find_last_of(",\r", surveyedEnd - 1);
  if (lastEnd != std::string::npos && lastEnd >= known.value_or(0)) {
    return afterEnd(kept.bytes, lastEnd);
  }
  return known;
}

// The skip's state at the boundary: its number as the refused block's survey began, or the
// one before the header of the item that spans the block's start, when that item begins at the
// boundary; then gives the number the survey took from that header.
std::optional<Single> QuickScan::skipStateAt(std::uint64_t boundaryAt, ScanState& state) const {
  const SkipHeader& header = skipBefore_.lastHeader;
  state.visit.callerNumber = numberOf(skipBefore_.number, skipBefore_.field);
  if (!header.taken || header.at < boundaryAt) return std::nullopt;
  const Single taken = state.visit.callerNumber;
  state.visit.callerNumber = numberOf(header.numberBefore, header.fieldBefore);
  return taken;
}

// The survey takes the log again at the item after the last one read item by item, with the
// bytes read past it, and nothing before it.
void QuickScan::takeTheLogBack(const ContinuedSource& items, std::uint64_t from) {
  surveyed_ = from + items.taken();
  survey_.startAt(surveyed_);
  blocks_.startAgainAt(surveyed_, items.untaken());
}

}  // namespace

bool quickScanTakes(Single sysopSpeed) {
  return kVectorMarksBuilt && std::fabs(sysopSpeed) < LogSurvey::kLargestSafeSpeed;
}

QuickScanResult quickScan(ByteSource& log, const ResumeTarget& target, Single sysopSpeed,
                          ScanState& state, CallerWindow& window, ScanDisplay& display) {
  return QuickScan(target, sysopSpeed, display, log).run(log, state, window);
}

}  // namespace mosswick
