/*
 * Runs the whole program against damaged logs, configurations and directories, then checks its
 * exit status, its output and the files it leaves. Each test puts the bad entry in place, runs the
 * program on the fixture's drive and reads the results back. The bad logs and the oversized number
 * still end with status 0, while a directory or file of the wrong kind ends the run with its error
 * number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/config_files.h"
#include "support/files.h"
#include "support/program_fixture.h"
#include "support/program_runner.h"

namespace mosswick {
namespace {

using testing::crlf;
using testing::ProgramTest;
using testing::readFile;
using testing::runProgramOn;
using testing::valuesFile;
using testing::writeFile;

class BadInputTest : public ProgramTest {};

TEST_F(BadInputTest, ALogOfRandomBytesStillGivesBothBulletins) {
  // The fixed seed gives the same megabyte on every run, so a failure can be repeated.
  std::mt19937 random(61);
  std::string bytes(1 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  writeFile(work() / "CALLERS.LOG", bytes);
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  const std::string bulletin = plain();
  // Newline bytes among the random ones must not add to the bulletin's 22 lines.
  EXPECT_EQ(std::count(bulletin.begin(), bulletin.end(), '\n'), 22);
  EXPECT_EQ(config().substr(0, 14), "Quillfen 808\r\n");
}

TEST_F(BadInputTest, ALogOfOneHugeLineEndsTheScanWithPlaceholders) {
  writeFile(work() / "CALLERS.LOG", std::string(100'000'000, 'x'));
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_NE(plain().find("000000   No Record"), std::string::npos);
}

TEST_F(BadInputTest, ALogThatIsADirectoryGivesPlaceholders) {
  std::filesystem::create_directories(work() / "CALLERS.LOG");
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_NE(plain().find("000000   No Record"), std::string::npos);
}

TEST_F(BadInputTest, AConfigurationThatIsADirectoryEndsTheRunWithError75) {
  std::filesystem::create_directories(work() / "MOSSWICK.CFG");
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 75);
  EXPECT_EQ(result.output.substr(0, 25), "\r\nPath/File access error ");
  EXPECT_TRUE(std::filesystem::is_directory(work() / "MOSSWICK.CFG"));
  // The run has to stop before the plain bulletin is created.
  EXPECT_FALSE(std::filesystem::exists(display() / "BULLET1.BBS"));
}

TEST_F(BadInputTest, ADisplayDirectoryThatIsAFileEndsTheRunWithError76) {
  writeFile(work() / "MOSSWICK.CFG", valuesFile("0"));
  // remove deletes a directory only when it is empty, so this works only while nothing has been
  // put there.
  std::filesystem::remove(display());
  writeFile(display(), "not a directory");
  const auto result = runProgramOn(drive.path());
  EXPECT_EQ(result.status, 76);
  EXPECT_EQ(config(), valuesFile("0"));
  EXPECT_EQ(readFile(display()), "not a directory");
}

TEST_F(BadInputTest, ANumberOf40DigitsIsReplacedByTheDefaultsAndKept) {
  // Forty nines come to about 1e40, beyond the single-precision limit of about 3.4e38.
  const std::string mine = crlf({"Quillfen 808", "C:\\SF\\WORK", "C:\\SF\\DISPLAY",
                                 std::string(40, '9'), "BULLET1.BBS", "BULLET1.CLR", "0"});
  writeFile(work() / "MOSSWICK.CFG", mine);
  EXPECT_EQ(runProgramOn(drive.path()).status, 0);
  EXPECT_EQ(readFile(work() / "MOSSWICK.BAK"), mine);
  EXPECT_EQ(config(), valuesFile(" 1 "));
}

}  // namespace
}  // namespace mosswick
