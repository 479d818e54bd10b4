#include "bulletin/bulletin_writer.h"

#include "bulletin/bulletin_cells.h"
#include "bulletin/credit_line.h"

namespace mosswick {
namespace {

constexpr int kChannel = 1;

constexpr std::string_view kBarColour = "\x1b[0;33;40;1m";
constexpr std::string_view kCaptionColour = "\x1b[0;32;40;1m";
constexpr std::string_view kCreditColour = "\x1b[0;36;40;1m";
constexpr std::string_view kClosingReset = "\x1b[0m";

const Text kRule(72, '\xC4');
const Text kBlank72(72, ' ');

const Text kTopFrame = "\xDA\xC4\xBF" + kBlank72 + "\xDA\xC4\xBF";
const Text kHeaderRule = "\xC0\xC4\xC5" + kRule + "\xC5\xC4\xD9";
constexpr std::string_view kColumnHeader =
    "  \xB3   CALLER   USERNAME             DATE     LOG ON   DL UL DOR  BAUDRATE  \xB3";
const Text kBlankFramed = "  \xB3" + kBlank72 + "\xB3";
const Text kCreditHeading = "  \xB3" + Text(30, ' ') + "Written By :" + Text(30, ' ') + "\xB3";
const Text kFooterRule = "\xDA\xC4\xC5" + kRule + "\xC5\xC4\xBF";
const Text kBottomFrame = "\xC0\xC4\xD9" + kBlank72 + "\xC0\xC4\xD9";

Text rowCells(const CallerRecord& record) {
  Text cells = callerNumberCell(record.callerNumber);
  cells += "   ";
  cells += nameCell(record.userName);
  cells += loggedText(record.date);
  cells += "  ";
  cells += loggedText(record.logOnTime);
  cells += "  ";
  cells += countCell(record.downloads);
  cells += " ";
  cells += countCell(record.uploads);
  cells += " ";
  cells += countCell(record.doorRuns);
  cells += record.noActivity == 1 ? "*  " : "   ";
  cells += speedCell(record.speed);
  return cells;
}

class BulletinLines {
 public:
  BulletinLines(BulletinStyle style, ChannelTable& channels, RowColours& rowColours)
      : colour_(style == BulletinStyle::kColour), channels_(channels), rowColours_(rowColours) {}

  void write(const CallerWindow& window, const BulletinConfig& config) {
    line(colour_ ? "\f" + Text(kBarColour) : Text("\f"));
    line(kTopFrame);
    line(kHeaderRule);
    line(kColumnHeader);
    line(kBlankFramed);
    for (int k = 0; k < CallerWindow::kSlots; ++k) row(window.slot(k));
    line(kBlankFramed);
    captionLine(config.bbsName);
    line(kCreditHeading);
    creditLine();
    line(kFooterRule);
    line(kBottomFrame);
    line(colour_ ? Text(kClosingReset) + "\x10" : Text("\x10"));
  }

 private:
  void line(std::string_view text) { channels_.writeLine(kChannel, text); }
  void text(std::string_view text) { channels_.writeText(kChannel, text); }

  void row(const CallerRecord& record) {
    if (colour_) {
      text(" ");
      text(kBarColour);
      text(" \xB3   ");
      rowColours_.nextRowColour(channels_, kChannel);
      text(rowCells(record));
      line(Text(kBarColour) + "\xB3");
    } else {
      line("  \xB3   " + rowCells(record) + "\xB3");
    }
  }

  void captionLine(std::string_view bbsName) {
    const Text centred = centredFooter(Text(kFooterCaption) + Text(bbsName));
    if (colour_) {
      line(Text(kBarColour) + "  \xB3" + Text(kCaptionColour) + centred + Text(kBarColour) +
           "\xB3");
    } else {
      line("  \xB3" + centred + "\xB3");
    }
  }

  void creditLine() {
    if (colour_) {
      line("  \xB3" + Text(kCreditColour) + Text(kCreditLine) + "  " + Text(kBarColour) + "\xB3");
    } else {
      line("  \xB3" + Text(kCreditLine) + "  \xB3");
    }
  }

  bool colour_;
  ChannelTable& channels_;
  RowColours& rowColours_;
};

}  // namespace

void writeBulletin(BulletinStyle style, const CallerWindow& window, const BulletinConfig& config,
                   ChannelTable& channels, RowColours& rowColours) {
  const Text& name =
      style == BulletinStyle::kPlain ? config.plainBulletinName : config.colourBulletinName;
  channels.openOutput(config.displayDirectory + "\\" + name, kChannel);
  BulletinLines(style, channels, rowColours).write(window, config);
  channels.closeAll();
}

}  // namespace mosswick
