/*
 * Draws a bulletin as framed lines on one channel. writeBulletin chooses the file name by style,
 * opens the file and hands the channel table to BulletinLines, which sends each line as pieces
 * through its line method, the one place where the plain style drops the colours. rowCells joins
 * the cells of one record into a caller row. A colour holds until the next sequence, so a line
 * whose pieces name none keeps the bar colour set before it.
 */
#include "bulletin/bulletin_writer.h"

#include "base/text.h"
#include "bulletin/bulletin_cells.h"
#include "bulletin/credit_line.h"
#include "bulletin/row_colours.h"

namespace mosswick {
namespace {

constexpr int kChannel = 1;

constexpr std::string_view kBarColour = "\x1b[0;33;40;1m";
constexpr std::string_view kCaptionColour = "\x1b[0;32;40;1m";
constexpr std::string_view kCreditColour = "\x1b[0;36;40;1m";
constexpr std::string_view kClosingReset = "\x1b[0m";

// Constants of one file are initialised from top to bottom, so these two must stand above the
// lines built from them.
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

// With a caller number of six digits, a name up to 17 bytes and a speed that fits, the cells take
// 53 columns besides date and time; the three spaces before them make 56, so a date and a time of
// 8 bytes each complete the 72.
Text rowCells(const CallerRecord& record) {
  Text cells = callerNumberCell(record.callerNumber);
  cells += "   ";
  cells += nameCell(record.userName);
  cells += maskControlBytes(record.date);
  cells += "  ";
  cells += maskControlBytes(record.logOnTime);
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

// A piece of a line: a colour sequence, which only the colour style writes, and a text.
struct Piece {
  // Both are views, so the texts behind them must live until line returns.
  std::string_view colour;
  std::string_view text;
};

// Every line is written once, as pieces; the plain style drops the colours, so that the colour
// bulletin without its sequences is the plain one.
class BulletinLines {
 public:
  BulletinLines(BulletinStyle style, ChannelTable& channels)
      : colour_(style == BulletinStyle::kColour), channels_(channels) {}

  void write(const CallerWindow& window, const BulletinConfig& config) {
    line({{"", "\f"}, {kBarColour, ""}});
    line({{"", kTopFrame}});
    line({{"", kHeaderRule}});
    line({{"", kColumnHeader}});
    line({{"", kBlankFramed}});
    for (int k = 0; k < CallerWindow::kSlots; ++k) {
      const Text cells = rowCells(window.slot(k));
      line({{"", " "}, {kBarColour, " \xB3   "}, {rowColour(k), cells}, {kBarColour, "\xB3"}});
    }
    line({{"", kBlankFramed}});
    // The caption takes 16 of the 72 columns, which leaves 56 for the board's name.
    const Text centred = centredFooter(join(kFooterCaption, config.bbsName));
    line({{kBarColour, "  \xB3"}, {kCaptionColour, centred}, {kBarColour, "\xB3"}});
    line({{"", kCreditHeading}});
    line({{"", "  \xB3"}, {kCreditColour, kCreditLine}, {"", "  "}, {kBarColour, "\xB3"}});
    line({{"", kFooterRule}});
    line({{"", kBottomFrame}});
    line({{kClosingReset, "\x10"}});
  }

 private:
  void line(std::initializer_list<Piece> pieces) {
    for (const Piece& piece : pieces) {
      if (colour_) channels_.writeText(kChannel, piece.colour);
      channels_.writeText(kChannel, piece.text);
    }
    channels_.writeLine(kChannel, "");
  }

  bool colour_;
  ChannelTable& channels_;
};

}  // namespace

void writeBulletin(BulletinStyle style, const CallerWindow& window, const BulletinConfig& config,
                   ChannelTable& channels) {
  const Text& name =
      style == BulletinStyle::kPlain ? config.plainBulletinName : config.colourBulletinName;
  // The path is joined before the file is opened, so one beyond the text limit raises with no
  // bulletin begun.
  channels.openOutput(join(join(config.displayDirectory, "\\"), name), kChannel);
  BulletinLines(style, channels).write(window, config);
  channels.closeAll();
}

}  // namespace mosswick
