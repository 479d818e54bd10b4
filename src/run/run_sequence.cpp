#include "run/run_sequence.h"

#include <chrono>
#include <thread>

#include "base/channel_table.h"
#include "base/fatal_report.h"
#include "base/item_reader.h"
#include "base/number_text.h"
#include "bulletin/bulletin_writer.h"
#include "config/config_file.h"
#include "run/painting_display.h"
#include "run/run_times.h"
#include "run/status_screen.h"
#include "scan/caller_window.h"
#include "scan/line_scanner.h"
#include "scan/quick_scan.h"
#include "scan/resume_skip.h"

namespace mosswick {
namespace {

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

// The digits of a number's text, without the space a positive number's text begins with.
std::string numberDigits(Single number) {
  const Text text = numberText(number);
  return std::string(text.substr(text.find_first_not_of(' ')));
}

constexpr int kLogChannel = 1;

class RunSequence {
 public:
  RunSequence(Platform& platform, ScanRoad road)
      : platform_(platform),
        road_(road),
        channels_(platform.fileSystem),
        status_(screen_, platform.clock),
        display_(status_, screen_, platform.painter) {}

  // Errors are routed here and in the two phases that catch them: the configuration phase turns
  // its first error into the creation of the defaults, the scan phase every error into the end
  // of the log. An error inside either handler, or anywhere else, escapes to run() and is fatal.
  // (The screen phase draws at fixed places in fixed colours and raises nothing.)
  int run() {
    try {
      platform_.enterBoard();
      startPhase();
      configurationPhase();
      screenPhase();
      scanPhase();
      finishingPhase();
      return endProgram();
    } catch (const NumberedError& error) {
      return fatalErrorReport(error);
    }
  }

 private:
  void startPhase() {
    screen_.clearScreen();
    paintNow();
    times_.startTime = timeOfDay(platform_.clock);
  }

  void configurationPhase() {
    try {
      checkConfig(channels_);
      takeConfig();
    } catch (const NumberedError& error) {
      const ConfigShape shape = inspectConfig(channels_);
      createDefaultConfig(channels_);
      notice(replacedConfigNotice(error, shape));
      takeConfig();
    }
  }

  // Why the sysop's settings gave way to the defaults, and where the old file went.
  static std::string replacedConfigNotice(const NumberedError& error, const ConfigShape& shape) {
    const std::string path = kConfigPath;
    const std::string kept =
        std::string("; the default settings replaced it, and the old file is ") + kConfigBackupPath;
    switch (error.code()) {
      case kFileNotFound:
        return path + " was not found; it was made with the default settings";
      case kInputPastEndOfFile:
        return path + " holds " + std::to_string(shape.valuesHeld) + " of its " +
               std::to_string(kConfigValues) + " values" +
               (shape.lineFeedsOnly ? " (its lines end in LF only, not CR LF)" : "") + kept;
      case kOverflow:
        return path + ": value " + std::to_string(shape.valuesHeld + 1) +
               " is a number out of range" + kept;
      default:
        return (error.detail().empty() ? path + ": " + lowerFirst(errorMessage(error.code()))
                                       : error.detail()) +
               kept;
    }
  }

  void takeConfig() {
    config_ = readConfig(channels_);
    startScanState();
    target_ = deriveResumeTarget(config_.resumeNumber);
  }

  // The scan starts from the resume number read, every other value at its start.
  void startScanState() {
    state_ = ScanState{};
    state_.visit.callerNumber = config_.resumeNumber;
  }

  void screenPhase() {
    status_.drawStatusScreen();
    paintNow();
  }

  void scanPhase() {
    scanToTheEnd();
    if (channels_.cutShortWhileRead(kLogChannel)) {
      // The host (or the sysop) cut the log short in place while it was read: what was read
      // may be of no state the log ever had, so the log is read again, once, as it is now.
      channels_.closeAll();
      startScanState();
      window_ = CallerWindow{};
      skipMissedTarget_ = false;
      scanToTheEnd();
    }
    if (skipMissedTarget_) {
      notice(logPath() + ": the resume skip found no caller " + numberDigits(target_.targetNumber) +
             "; the bulletins show the log's last visits, as a run without a skip");
    }
    paintNow();
  }

  void scanToTheEnd() {
    try {
      scanLog();
    } catch (const NumberedError&) {
      // The scan has no end of its own: reading past the log's end, or any other error, ends it.
    }
  }

  Text logPath() const { return join(config_.workDirectory, "\\CALLERS.LOG"); }

  // A line for the sysop of a run that nobody watches, who would not learn otherwise why the
  // bulletins show what they show.
  void notice(const std::string& text) {
    if (!platform_.writeNotice) return;
    const std::string line = "mosswick: " + text + "\n";
    if (platform_.noticesWaitForTheScreen && !screenDone_) {
      heldNotices_ += line;
    } else {
      platform_.writeNotice(line);
    }
  }

  void scanLog() {
    const Text logPath = this->logPath();
    try {
      channels_.openInput(logPath, kLogChannel);
    } catch (const NumberedError& error) {
      notice(logPath + ": " + unreadableReason(error.code()) + "; the bulletins show no visits");
      throw;
    }
    startInfo(readTextItem(channels_.input(kLogChannel), scratch_), display_);
    if (road_ == ScanRoad::kItemByItem) scanPlainly(logPath);
    if (scanQuickly(logPath)) return;
    // What the quick scan could not settle is read again from the start, item by item, and the
    // screen starts again with it: the quick scan may have shown what an item it had not yet
    // read to its end seemed to hold. It is drawn as the first time, on the screen's own colours.
    startScanState();
    skipMissedTarget_ = false;
    const std::string_view firstItem = reopenLog(logPath);
    display_.flush();
    screen_.setColours(7, 0);
    status_.drawStatusScreen();
    startInfo(firstItem, display_);
    scanPlainly(logPath);
  }

  bool scanQuickly(const Text& logPath) {
    QuickScanResult quick = quickScan(channels_.input(kLogChannel), target_, config_.sysopSpeed,
                                      state_, window_, display_);
    if (quick.skipMissedTarget) {
      noteSkipMissed(quick.skipCallerNumber);
      if (quick.settled) return true;
      // The kept blocks did not settle how the log ends without the skip (fewer than a
      // window's visits in them, or two states that do not meet): it is read again for that.
      readAgainWithoutSkip(logPath);
      quick = quickScan(channels_.input(kLogChannel), ResumeTarget{}, config_.sysopSpeed, state_,
                        window_, display_);
    }
    return quick.settled;
  }

  // The resume skip and then the line scanner on every further item: by the marked reader, or
  // item by item as the rules read, each item by the plain reader and tested by the skip.
  [[noreturn]] void scanPlainly(const Text& logPath) {
    const bool itemByItem = road_ == ScanRoad::kItemByItem;
    try {
      if (itemByItem) {
        resumeSkipItemByItem(channels_.input(kLogChannel), target_, state_, display_);
      } else {
        resumeSkip(channels_.input(kLogChannel), target_, state_, display_);
      }
    } catch (const NumberedError& error) {
      if (error.code() != kInputPastEndOfFile) throw;
      noteSkipMissed(state_.visit.callerNumber);
      readAgainWithoutSkip(logPath);
    }
    LineScanner scanner(state_, window_, config_.sysopSpeed, display_);
    if (itemByItem) {
      for (;;) scanner.scanLine(readTextItem(channels_.input(kLogChannel), scratch_));
    }
    MarkedItemReader items(channels_.input(kLogChannel), MarksFor::kScan);
    for (;;) scanner.scanLine(items.next(scratch_));
  }

  // A skip that never met its target ends as a run without a skip would, so that the bulletins
  // show the log's last visits; the number written back stays the skip's.
  void noteSkipMissed(Single skipCallerNumber) {
    skipCallerNumber_ = skipCallerNumber;
    skipMissedTarget_ = true;
  }

  // The plain skip that met no target reads the whole log again, as a run without a skip does.
  void readAgainWithoutSkip(const Text& logPath) {
    state_ = ScanState{};
    display_.clearActivityLine();
    reopenLog(logPath);
  }

  // Opens the log again and passes its first item, which only gave the starting date; gives
  // that item, valid until the next read.
  std::string_view reopenLog(const Text& logPath) {
    channels_.closeAll();
    channels_.openInput(logPath, kLogChannel);
    return readTextItem(channels_.input(kLogChannel), scratch_);
  }

  void finishingPhase() {
    channels_.closeAll();
    fillPlaceholders(window_);
    writeBulletin(BulletinStyle::kPlain, window_, config_, channels_);
    writeBulletin(BulletinStyle::kColour, window_, config_, channels_);
    const Single lastCaller = skipMissedTarget_ ? skipCallerNumber_ : state_.visit.callerNumber;
    rewriteConfig(channels_, config_, nextResumeNumber(lastCaller));
    screen_.setColours(7, 0);
    screen_.clearScreen();
    times_.endTime = timeOfDay(platform_.clock);
    status_.showTimingReport(times_.startTime, times_.endTime,
                             totalSecondsField(times_.startTime, times_.endTime));
    paintNow();
    pause();
  }

  // An empty count to 2500, as long as the processor takes.
  static void pause() {
    volatile Single counter = 1;
    while (counter <= 2500) {
      counter = counter + 1;
    }
  }

  int endProgram() {
    channels_.closeAll();
    releaseTerminal();
    writeHeldNotices();
    return 0;
  }

  // The unfinished files go first, so that a report that cannot be written (a closed standard
  // output) leaves nothing behind either.
  int fatalErrorReport(const NumberedError& error) {
    channels_.abandonAll();
    paintNow();
    platform_.writeStandardOutput(fatalReportText(error));
    releaseTerminal();
    notice(error.detail().empty() ? lowerFirst(errorMessage(error.code())) : error.detail());
    if (platform_.onConsole) {
      platform_.writeStandardOutput(kReturnToSystem);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      platform_.writeStandardOutput("\r\n");
    }
    writeHeldNotices();
    return error.code();
  }

  void releaseTerminal() {
    if (platform_.painter != nullptr) platform_.painter->release();
  }

  // The notices held back while the screen was drawn, after everything the run wrote there.
  void writeHeldNotices() {
    screenDone_ = true;
    if (!heldNotices_.empty()) platform_.writeNotice(heldNotices_);
    heldNotices_.clear();
  }

  void paintNow() { display_.paintNow(); }

  Platform& platform_;
  ScanRoad road_;
  ChannelTable channels_;
  Screen screen_;
  StatusScreen status_;
  PaintingDisplay display_;
  RunTimes times_;
  BulletinConfig config_;
  ScanState state_;
  CallerWindow window_;
  ResumeTarget target_;
  Text scratch_;
  Single skipCallerNumber_ = 0;
  bool skipMissedTarget_ = false;
  std::string heldNotices_;
  bool screenDone_ = false;
};

}  // namespace

int runProgram(Platform& platform, ScanRoad road) {
  return RunSequence(platform, road).run();
}

}  // namespace mosswick
