#include "run/run_sequence.h"

#include <chrono>
#include <thread>

#include "base/channel_table.h"
#include "base/fatal_report.h"
#include "base/text.h"
#include "bulletin/bulletin_writer.h"
#include "config/config_file.h"
#include "run/painting_display.h"
#include "run/run_times.h"
#include "run/status_screen.h"
#include "scan/caller_window.h"
#include "scan/resume_skip.h"

namespace mosswick {
namespace {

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
  // of the log. An error inside either handler, or anywhere else, escapes to run() and is fatal,
  // as is a refusal of the run (a RunRefusal, which no phase catches) wherever it comes.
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
    } catch (const RunRefusal& refusal) {
      return fatalErrorReport(refusal.error());
    }
  }

 private:
  void startPhase() {
    screen_.clearScreen();
    paintNow();
    times_.startTime = timeOfDay(platform_.clock);
  }

  // The settings are read once: the values come from the bytes read, which whatever replaces
  // the file later must find there still. Settings that cannot be taken give way to the
  // defaults, except where the sysop saved a file meanwhile: either is then read as it stands.
  void configurationPhase() {
    std::optional<FileAsRead> read;
    try {
      read = readConfigFile(platform_.fileSystem);
      takeConfig(*read);
    } catch (const NumberedError& error) {
      // A file that is not there is read as no file, which the defaults may take the place of
      // only while none is there.
      if (!read && error.code() == kFileNotFound) read = FileAsRead{};
      const ConfigShape shape = read ? inspectConfig(read->bytes) : ConfigShape{};
      if (createDefaultConfig(platform_.fileSystem, read, shape)) {
        notice(replacedConfigNotice(error, shape));
        if (!shape.empty && error.code() != kFileNotFound) {
          settingsReplaced_ = "the default settings replaced " + configShown() +
                              ", and the old file is " + shown(kConfigBackupPath);
        }
      } else {
        notice(configShown() +
               " was saved while the run made the default settings in its place; the run left "
               "the new file as it is and read it");
      }
      takeConfig(readConfigFile(platform_.fileSystem));
    }
  }

  // A file of the board as the sysop knows it: its DOS path and, where the host has one, the
  // host's name for it, which tells where a mistyped drive mapping led.
  std::string shown(const char* dosPath) {
    const std::string host = platform_.fileSystem.hostPathOf(dosPath);
    return std::string(dosPath) + (host.empty() ? "" : " (" + host + ")");
  }
  std::string configShown() { return shown(kConfigPath); }

  // Why the sysop's settings gave way to the defaults, and where the old file went.
  std::string replacedConfigNotice(const NumberedError& error, const ConfigShape& shape) {
    const std::string path = configShown();
    const std::string kept =
        "; the default settings replaced it, and the old file is " + shown(kConfigBackupPath);
    switch (error.code()) {
      case kFileNotFound:
        return path + " was not found; it was made with the default settings";
      case kInputPastEndOfFile:
        if (shape.empty) return path + " is empty; it was made with the default settings";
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

  void takeConfig(const FileAsRead& read) {
    config_ = readConfig(read.bytes);
    for (const std::string& note : configNotes(read.bytes, configShown())) notice(note);
    configAsRead_ = read;
  }

  void screenPhase() {
    status_.drawStatusScreen();
    paintNow();
  }

  void scanPhase() {
    scanned_ = scanLog(channels_, kLogChannel, join(config_.workDirectory, "\\CALLERS.LOG"),
                       config_.resumeNumber, config_.sysopSpeed, road_, display_);
    for (const std::string& text : scanned_.notices) notice(text);
    paintNow();
  }

  // A line for the sysop of a run that nobody watches, who would not learn otherwise why the
  // bulletins show what they show.
  // Its bytes from a configuration or a log are shown as in the bulletins: a control byte
  // planted in a configured path sends no sequence to root's terminal.
  void notice(const std::string& text) {
    if (!platform_.writeNotice) return;
    const std::string line = "mosswick: " + maskControlBytes(text) + "\n";
    if (platform_.noticesWaitForTheScreen && !screenDone_) {
      heldNotices_ += line;
    } else {
      platform_.writeNotice(line);
    }
  }

  void finishingPhase() {
    channels_.closeAll();
    fillPlaceholders(scanned_.window);
    writeBulletin(BulletinStyle::kPlain, scanned_.window, config_, channels_);
    writeBulletin(BulletinStyle::kColour, scanned_.window, config_, channels_);
    const Single lastCaller =
        scanned_.skipMissedTarget ? scanned_.skipCallerNumber : scanned_.state.visit.callerNumber;
    configRewrite_ = rewriteConfig(platform_.fileSystem, config_, nextResumeNumber(lastCaller),
                                   valuesMovedDown(configAsRead_.bytes));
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
    // A configuration the sysop saved while the run went on is the sysop's, not the run's to
    // overwrite with the settings it read before; one gone meanwhile is written back.
    if (!configRewrite_->commitInPlaceOf(configAsRead_)) {
      notice(configShown() +
             " changed while the run went on; it was left as it is, without the new resume "
             "number");
    }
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
    const std::string line =
        error.detail().empty() ? lowerFirst(errorMessage(error.code())) : error.detail();
    notice(settingsReplaced_.empty() ? line : line + "; before that, " + settingsReplaced_);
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
  // The configuration file whose settings the run took, as it read them.
  FileAsRead configAsRead_;
  // The new configuration file, put in the place of that one at the end.
  std::unique_ptr<OutputFile> configRewrite_;
  // What the run did to the sysop's settings, for the line of a run that ends in an error.
  std::string settingsReplaced_;
  LogScanEnd scanned_;
  std::string heldNotices_;
  bool screenDone_ = false;
};

}  // namespace

int runProgram(Platform& platform, ScanRoad road) {
  return RunSequence(platform, road).run();
}

}  // namespace mosswick
