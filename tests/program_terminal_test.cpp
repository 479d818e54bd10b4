#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/config_files.h"
#include "support/files.h"
#include "support/log_builder.h"
#include "support/program_fixture.h"
#include "support/tmux_session.h"

namespace mosswick {
namespace {

using testing::LogBuilder;
using testing::paneCells;
using testing::ProgramTest;
using testing::readFile;
using testing::TmuxSession;
using testing::valuesFile;
using testing::writeFile;

// Runs the program from a shell in an 80 x 25 terminal and waits for the prompt after it.
class ProgramInTerminalTest : public ProgramTest {
 protected:
  void runInTerminal(TmuxSession& session) {
    session.type("PS1='$ '; MOSSWICK_DRIVE_C='" + drive.path().string() +
                 "' '" MOSSWICK_BINARY "'; echo status=$?");
  }
};

TEST_F(ProgramInTerminalTest, TheTimingReportStaysAndThePromptGetsItsColoursBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  LogBuilder log;
  log.opening().visit(1, "ALICE");
  writeFile(work() / "CALLERS.LOG", log.bytes());
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  TmuxSession session("bash --norc --noprofile");
  runInTerminal(session);
  ASSERT_TRUE(session.waitFor("status=0"));
  const auto rows = paneCells(session.capture());
  auto text = [&](int row) {
    std::string line;
    for (const auto& cell : rows[static_cast<size_t>(row - 1)]) line += cell.glyph;
    return line;
  };
  EXPECT_EQ(text(15).substr(0, 17), "     Start Time: ");
  EXPECT_EQ(text(16).substr(0, 17), "     End Time:   ");
  EXPECT_EQ(text(17), "     --------------------");
  EXPECT_EQ(text(18).substr(0, 23), "     Total Time: 00:00:");
  // The shell goes on at row 19, column 1, in the terminal's own colours.
  EXPECT_EQ(text(19), "status=0");
  EXPECT_EQ(rows[18][0].foreground, -1);
  EXPECT_EQ(rows[18][0].background, -1);
  EXPECT_EQ(text(20).substr(0, 2), "$ ");
  EXPECT_EQ(rows[14][5].foreground, 37);
}

// The status screen is drawn only where it fits: a smaller terminal gets no frame to wrap and
// scroll, and a line that says why; one of 24 rows, the default of most, shows all of it, and a
// larger one shows it at its top left, the timing report where an 80 x 25 one has it.
TEST_F(ProgramInTerminalTest, TheScreenIsDrawnOnlyWhereItFits) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{80, 23}, std::pair{79, 25}}) {
    TmuxSession session("bash --norc --noprofile", columns, rows);
    runInTerminal(session);
    ASSERT_TRUE(session.waitFor("status=0"));
    const std::string shown = session.text();
    EXPECT_NE(shown.find("mosswick: the terminal is " + std::to_string(columns) + " x " +
                         std::to_string(rows) +
                         ", smaller than the 80 x 24 the status screen needs; the run goes on "
                         "without drawing it"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Total Time"), std::string::npos) << shown;
  }
  EXPECT_EQ(config(), valuesFile(" 2 "));
  for (const auto& [columns, rows] : {std::pair{80, 24}, std::pair{100, 40}}) {
    TmuxSession session("bash --norc --noprofile", columns, rows);
    runInTerminal(session);
    ASSERT_TRUE(session.waitFor("status=0"));
    const auto cells = paneCells(session.capture());
    std::string line;
    for (const auto& cell : cells[17]) line += cell.glyph;
    EXPECT_EQ(line.substr(0, 23), "     Total Time: 00:00:") << line;
    EXPECT_EQ(session.text().find("smaller than"), std::string::npos);
  }
}

// The notices of a run on the terminal come after its last paint: below the timing report.
TEST_F(ProgramInTerminalTest, NoticesComeBelowTheTimingReport) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  TmuxSession session("bash --norc --noprofile");
  runInTerminal(session);
  ASSERT_TRUE(session.waitFor("status=0"));
  const auto rows = paneCells(session.capture());
  std::string line;
  for (const auto& cell : rows[18]) line += cell.glyph;
  EXPECT_EQ(line.rfind("mosswick: C:\\SF\\WORK\\CALLERS.LOG (" + drive.path().string(), 0), 0u)
      << line;
  EXPECT_EQ(rows[17][5].glyph, "T");
}

// With its output redirected nothing is drawn, and the notices reach the terminal at once.
TEST_F(ProgramInTerminalTest, NoticesReachTheTerminalWhenTheOutputIsRedirected) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  TmuxSession session("bash --norc --noprofile");
  session.type("PS1='$ '; MOSSWICK_DRIVE_C='" + drive.path().string() +
               "' '" MOSSWICK_BINARY "' >/dev/null; echo status=$?");
  ASSERT_TRUE(session.waitFor("status=0"));
  EXPECT_NE(session.capture().find("mosswick: C:\\SF\\WORK\\CALLERS.LOG (" + drive.path().string()),
            std::string::npos);
}

TEST_F(ProgramInTerminalTest, AFatalReportAppearsBelowTheDrawnStatusScreen) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  writeFile(work() / "CALLERS.LOG", LogBuilder().opening().visit(1, "ALICE").bytes());
  std::filesystem::remove(display());
  TmuxSession session("bash --norc --noprofile");
  runInTerminal(session);
  ASSERT_TRUE(session.waitFor("status=76"));
  const std::string capture = session.capture();
  // The status screen stays above the report, moved up by the lines after it.
  EXPECT_NE(capture.find("Mosswick Callers Bulletin Maker"), std::string::npos);
  const size_t report = capture.find("Path not found in line No line number in module MOSSWICK");
  const size_t line = capture.find("mosswick: C:\\SF\\DISPLAY\\BULLET1.BBS (");
  EXPECT_NE(report, std::string::npos);
  EXPECT_NE(line, std::string::npos);
  EXPECT_LT(report, line);
  EXPECT_NE(capture.find("Hit any key to return to system"), std::string::npos);
}

TEST_F(ProgramInTerminalTest, ASignalGivesTheTerminalItsColoursBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  // A sparse log of NUL bytes keeps the scan busy long enough to be signalled.
  writeFile(work() / "CALLERS.LOG", "");
  std::filesystem::resize_file(work() / "CALLERS.LOG", std::uintmax_t{64} << 30);
  const auto pidFile = drive.path() / "pid";
  TmuxSession session("bash --norc --noprofile");
  // Without job control the shell goes on after the signalled run as it would in a script.
  session.type("PS1='$ '; set +m; MOSSWICK_DRIVE_C='" + drive.path().string() +
               "' '" MOSSWICK_BINARY "' & echo $! >'" + pidFile.string() +
               "'; wait $!; echo status=$?");
  ASSERT_TRUE(session.waitFor("Version 1.12d"));
  ::kill(std::stoi(readFile(pidFile)), SIGTERM);
  ASSERT_TRUE(session.waitFor("status=143"));
  bool found = false;
  for (const auto& row : paneCells(session.capture())) {
    if (row.size() < 7 || row[0].glyph != "s" || row[6].glyph != "=") continue;
    found = true;
    EXPECT_EQ(row[0].foreground, -1);
    EXPECT_EQ(row[0].background, -1);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace mosswick
