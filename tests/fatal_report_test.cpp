/*
 * Checks the text shown for a fatal error: its message, module, address and the line ends around
 * them.
 */
#include "base/fatal_report.h"

#include <gtest/gtest.h>

namespace mosswick {
namespace {

TEST(FatalReport, NamesTheErrorTheModuleAndTheAddress) {
  const std::string report = fatalReportText(NumberedError(kInputPastEndOfFile, Operation::kRead));
  // The report ends in a nine-character address and CR LF, 11 in all; cutting them off leaves the
  // fixed text.
  EXPECT_EQ(report.substr(0, report.size() - 11),
            "\r\nInput past end of file in line No line number in module MOSSWICK at address ");
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  const std::string address = report.substr(report.size() - 11, 9);
  EXPECT_EQ(address[4], ':');
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    EXPECT_TRUE(std::isdigit(address[i]) || (address[i] >= 'A' && address[i] <= 'F')) << address;
  }
  // A code without a message of its own, such as 99, still gets a report.
  EXPECT_NE(fatalReportText(NumberedError(99, Operation::kRead)).find("\r\nUnprintable error in "),
            std::string::npos);
  EXPECT_NE(
      fatalReportText(NumberedError(75, Operation::kRead)).find("\r\nPath/File access error in "),
      std::string::npos);
}

}  // namespace
}  // namespace mosswick
