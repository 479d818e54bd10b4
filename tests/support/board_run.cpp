/*
 * Runs the program on a board held in memory and compares what two such runs leave behind.
 * runBoard fills a disk, hooks the output, the notices and the painter to one RunRecord, and
 * copies the files into it after the run. firstDifference then goes through two records and stops
 * at the first mismatch, so its answer names one difference even when there are more.
 */
#include "support/board_run.h"

#include "support/config_files.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"

namespace mosswick::testing {
namespace {

class RecordingPainter : public ScreenPainter {
 public:
  explicit RecordingPainter(std::vector<Screen>& paints) : paints_(paints) {}
  bool frameDue() override { return false; }
  // Stores a copy, so later writes to the screen do not change the paints already recorded.
  void paintNow(const Screen& screen) override { paints_.push_back(screen); }
  void release() override {}

 private:
  std::vector<Screen>& paints_;
};

std::string screenDifference(const Screen& expected, const Screen& actual) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& e = expected.cell(row, column);
      const Cell& a = actual.cell(row, column);
      if (!(e == a)) {
        // The attributes are printed in decimal: 0x1E reads as 30.
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " holds '" +
               static_cast<char>(a.character) + "' in " + std::to_string(a.attribute) + ", not '" +
               static_cast<char>(e.character) + "' in " + std::to_string(e.attribute);
      }
    }
  }
  // Reached when all cells agree; the cursor and the current colours can still differ.
  if (expected.cursorRow() != actual.cursorRow() ||
      expected.cursorColumn() != actual.cursorColumn()) {
    return "the cursor stands elsewhere";
  }
  if (expected.attribute() != actual.attribute()) return "the colours differ";
  return {};
}

}  // namespace

RunRecord runBoard(const Board& board, ScanRoad road) {
  MemoryFileSystem disk;
  disk.addDirectory("C:\\SF\\WORK");
  disk.addDirectory("C:\\SF\\DISPLAY");
  disk.setFile(kConfig, valuesFile(board.resume, board.speed));
  disk.setFile(kLog, board.log);
  disk.limitReads(board.readLimit);
  FixedClock clock;
  RunRecord record;
  // The painter and the two callbacks below refer to this record, so it must outlive them and the
  // run.
  RecordingPainter painter(record.paints);
  Platform platform{disk, clock, [&](std::string_view bytes) { record.output += bytes; }};
  platform.painter = &painter;
  platform.writeNotice = [&](std::string_view line) { record.notices += line; };
  record.status = runProgram(platform, road);
  // Taken after the run, so it also holds the files that the run did not touch.
  record.files = disk.files();
  return record;
}

std::string firstDifference(const RunRecord& expected, const RunRecord& actual) {
  if (expected.status != actual.status) {
    return "exit status " + std::to_string(actual.status) + ", not " +
           std::to_string(expected.status);
  }
  if (expected.output != actual.output) return "standard output differs";
  if (expected.notices != actual.notices) {
    return "notices \"" + actual.notices + "\", not \"" + expected.notices + "\"";
  }
  if (expected.files != actual.files) {
    for (const auto& [path, bytes] : expected.files) {
      const auto other = actual.files.find(path);
      if (other == actual.files.end()) return path + " is missing";
      if (other->second != bytes) return path + " differs";
    }
    // Each expected file was found with equal bytes, yet the maps differ, so the actual run must
    // have left an extra one.
    return "a file is left that should not be";
  }
  // Equal counts keep the index below within both lists.
  if (expected.paints.size() != actual.paints.size()) {
    return std::to_string(actual.paints.size()) + " paints, not " +
           std::to_string(expected.paints.size());
  }
  for (size_t k = 0; k < expected.paints.size(); ++k) {
    const std::string difference = screenDifference(expected.paints[k], actual.paints[k]);
    // Paints are numbered from 1 in the message.
    if (!difference.empty()) return "paint " + std::to_string(k + 1) + ": " + difference;
  }
  return {};
}

}  // namespace mosswick::testing
