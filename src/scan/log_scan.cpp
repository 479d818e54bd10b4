#include "scan/log_scan.h"

#include <utility>

#include "base/error.h"
#include "base/item_reader.h"
#include "base/number_text.h"
#include "scan/line_scanner.h"
#include "scan/quick_scan.h"
#include "scan/resume_skip.h"

namespace mosswick {
namespace {

// How many times a log that changes while it is read is read in all before the run gives up.
constexpr int kReadings = 3;

// Ends a reading of the log that found it changed before it was to be read again from its
// start.
struct ChangedBeforeReadingAgain {
  ReadChange change;
};

// Why a callers log cannot be read, in the words of a notice.
std::string unreadableReason(int code) {
  switch (code) {
    case kFileNotFound:
      return "not found";
    case kPathNotFound:
      return "its directory is not found";
    case kPathFileAccessError:
      return "not a regular file, or not allowed to be read";
    default:
      return std::string(errorMessage(code));
  }
}

// Why a callers log cannot be read, and what that leaves, for the sysop: a log whose folder
// is missing or on a drive without a mapping says where it was looked for and what to set.
std::string unreadableNotice(const Text& logPath, const NumberedError& error) {
  const bool where = error.code() == kPathNotFound || error.code() == kDeviceUnavailable;
  const std::string host = error.hostPath().empty() ? "" : " (" + error.hostPath() + ")";
  const std::string why = where && !error.detail().empty()
                              ? error.detail()
                              : std::string(logPath) + host + ": " + unreadableReason(error.code());
  return why + "; the bulletins show no visits";
}

// The digits of a number's text, without the space a positive number's text begins with.
std::string numberDigits(Single number) {
  const Text text = numberText(number);
  return std::string(text.substr(text.find_first_not_of(' ')));
}

class LogScan {
 public:
  LogScan(ChannelTable& channels, int channel, const Text& logPath, Single resumeNumber,
          Single sysopSpeed, ScanRoad road, ScanDisplay& display)
      : channels_(channels),
        channel_(channel),
        logPath_(logPath),
        resumeNumber_(resumeNumber),
        target_(deriveResumeTarget(resumeNumber)),
        sysopSpeed_(sysopSpeed),
        road_(road),
        display_(display) {}

  LogScanEnd run() {
    scanToTheEnd();
    // The log changed while it was read (the sysop cut it short or wrote it again over itself,
    // or the host appended to it): what was read may be of no state the log ever had, so the
    // log is read again as it is now. A log rewritten at every reading leaves the bulletins as
    // they were; one that only grew at every reading is taken as the last reading found it.
    for (int reading = 1;; ++reading) {
      const ReadChange change = changeWhileRead();
      if (change == ReadChange::kNone) break;
      channels_.closeAll();
      if (reading == kReadings) {
        if (change == ReadChange::kAppended) break;
        refuseTheRun(
            kPermissionDenied, Operation::kRead,
            logPath_ + ": the log was rewritten while it was read, " + std::to_string(kReadings) +
                " times in a row; the bulletins were left as they were, and the settings were not "
                "rewritten");
      }
      end_.window = CallerWindow{};
      end_.skipMissedTarget = false;
      scanToTheEnd();
    }
    if (end_.skipMissedTarget) {
      end_.notices.push_back(logPath_ + ": the resume skip found no caller " +
                             numberDigits(target_.targetNumber) +
                             "; the bulletins show the log's last visits, as a run without a skip");
    }
    return end_;
  }

 private:
  // The scan starts from the resume number read, every other value at its start.
  void startScanState() {
    end_.state = ScanState{};
    end_.state.visit.callerNumber = resumeNumber_;
  }

  void scanToTheEnd() {
    startScanState();
    try {
      scanFromTheStart();
    } catch (const NumberedError&) {
      // The scan has no end of its own: reading past the log's end, or any other error, ends it.
    } catch (const ChangedBeforeReadingAgain& changed) {
      changed_ = changed.change;
    }
  }

  ReadChange changeWhileRead() {
    const ReadChange seen = std::exchange(changed_, ReadChange::kNone);
    return seen != ReadChange::kNone ? seen : channels_.changedWhileRead(channel_);
  }

  void scanFromTheStart() {
    try {
      channels_.openInput(logPath_, channel_);
    } catch (const NumberedError& error) {
      end_.notices.push_back(unreadableNotice(logPath_, error));
      throw;
    }
    startInfo(readTextItem(channels_.input(channel_), scratch_), display_);
    if (road_ == ScanRoad::kItemByItem || !quickScanTakes(sysopSpeed_)) scanPlainly();
    if (scanQuickly()) return;
    // What the quick scan could not settle is read again from the start, item by item, and the
    // screen starts again with it: the quick scan may have shown what an item it had not yet
    // read to its end seemed to hold.
    startScanState();
    end_.skipMissedTarget = false;
    const std::string_view firstItem = reopenLog();
    display_.startAgain();
    startInfo(firstItem, display_);
    scanPlainly();
  }

  bool scanQuickly() {
    QuickScanResult quick = quickScan(channels_.input(channel_), target_, sysopSpeed_, end_.state,
                                      end_.window, display_);
    if (quick.skipMissedTarget) {
      noteSkipMissed(quick.skipCallerNumber);
      if (quick.settled) return true;
      // The kept blocks did not settle how the log ends without the skip (fewer than a
      // window's visits in them, two states that do not meet, or a stretch the skip read item
      // by item): it is read again for that.
      readAgainWithoutSkip();
      quick = quickScan(channels_.input(channel_), ResumeTarget{}, sysopSpeed_, end_.state,
                        end_.window, display_);
    }
    return quick.settled;
  }

  // The resume skip and then the line scanner on every further item, item by item as the rules
  // read, each item by the plain reader.
  [[noreturn]] void scanPlainly() {
    try {
      resumeSkip(channels_.input(channel_), target_, end_.state, display_);
    } catch (const NumberedError& error) {
      if (error.code() != kInputPastEndOfFile) throw;
      noteSkipMissed(end_.state.visit.callerNumber);
      readAgainWithoutSkip();
    }
    ByteSource& items = channels_.input(channel_);
    LineScanner scanner(end_.state, end_.window, sysopSpeed_, display_);
    for (;;) scanner.scanLine(readTextItem(items, scratch_));
  }

  // A skip that never met its target ends as a run without a skip would, so that the bulletins
  // show the log's last visits; the number written back stays the skip's.
  void noteSkipMissed(Single skipCallerNumber) {
    end_.skipCallerNumber = skipCallerNumber;
    end_.skipMissedTarget = true;
  }

  // The plain skip that met no target reads the whole log again, as a run without a skip does.
  void readAgainWithoutSkip() {
    end_.state = ScanState{};
    display_.clearActivityLine();
    reopenLog();
  }

  // Opens the log again and passes its first item, which only gave the starting date; gives
  // that item, valid until the next read. A log changed while it was read is read again from
  // its start, skip and all: what this reading found (a skip that met no target where the log
  // was cut short, the number it read last) may be of no state the log ever had.
  std::string_view reopenLog() {
    if (const ReadChange change = channels_.changedWhileRead(channel_);
        change != ReadChange::kNone) {
      throw ChangedBeforeReadingAgain{change};
    }
    channels_.closeAll();
    channels_.openInput(logPath_, channel_);
    return readTextItem(channels_.input(channel_), scratch_);
  }

  ChannelTable& channels_;
  int channel_;
  const Text& logPath_;
  Single resumeNumber_;
  ResumeTarget target_;
  Single sysopSpeed_;
  ScanRoad road_;
  ScanDisplay& display_;
  LogScanEnd end_;
  Text scratch_;
  // How the last reading found the log changed before it read it again.
  ReadChange changed_ = ReadChange::kNone;
};

}  // namespace

LogScanEnd scanLog(ChannelTable& channels, int channel, const Text& logPath, Single resumeNumber,
                   Single sysopSpeed, ScanRoad road, ScanDisplay& display) {
  return LogScan(channels, channel, logPath, resumeNumber, sysopSpeed, road, display).run();
}

}  // namespace mosswick
