/*
 * Feeds each file under the regression folder, as raw bytes, to the check its subfolder is named
 * for.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz_checks.h"
#include "support/files.h"

namespace mosswick {
namespace {

using Check = void (*)(const std::uint8_t*, size_t);

// Replays every input that the fuzzers once found breaking a rule, and a few seeds of our own.
TEST(FuzzRegressions, EveryKeptInputKeepsTheRules) {
  // A name here must match a folder that exists, since directory_iterator throws on a missing one.
  const std::pair<const char*, Check> targets[] = {
      {"item_reader", fuzz::checkItemReaders}, {"line_scanner", fuzz::checkLineScanner},
      {"log_marks", fuzz::checkLogMarks},      {"quick_scan", fuzz::checkQuickScan},
      {"whole_run", fuzz::checkWholeRun},      {"config", fuzz::checkConfiguration},
      {"number_text", fuzz::checkNumberText},
  };
  int replayed = 0;
  for (const auto& [name, check] : targets) {
    const std::filesystem::path folder = std::filesystem::path(MOSSWICK_FUZZ_REGRESSIONS) / name;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string input = testing::readFile(entry.path());
      // A failing check then names the input file.
      SCOPED_TRACE(entry.path().string());
      check(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      ++replayed;
    }
  }
  // Empty folders would pass without running a check, so at least one input has to be found.
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace mosswick
