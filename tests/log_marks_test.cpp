#include "scan/log_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace mosswick {
namespace {

// Random blocks of every length up to a few chunks, over the bytes the marks stand for, their
// neighbours and bytes above 127: the marks of the widest vector unit and of the baseline one
// are the plain ones.
TEST(LogMarks, TheVectorMarksAreThePlainOnes) {
  std::mt19937 random(64);
  const char bytes[] =
      ",\r\n\x1A\0\x10\x0C\x1D-*caDoNUpExof"
      "COdnTeqhv`\x80\xE3\xCC #\"\x02\x03\x12";
  const std::string alphabet(bytes, sizeof bytes - 1);
  for (size_t size = 0; size <= 300; ++size) {
    for (int round = 0; round < 20; ++round) {
      std::string block(size, ' ');
      for (char& c : block) c = alphabet[random() % alphabet.size()];
      LogMarks plain;
      plain.markPlainly(block.data(), block.size());
      const std::string padded = block + std::string(LogMarks::kPadding, ' ');
      for (const VectorUnit unit : {VectorUnit::kWidest, VectorUnit::kBaseline}) {
        LogMarks vector;
        vector.mark(padded.data(), block.size(), unit);
        ASSERT_EQ(vector.ends, plain.ends) << size;
        ASSERT_EQ(vector.events, plain.events) << size;
        ASSERT_EQ(vector.ctrlZ, plain.ctrlZ) << size;
        ASSERT_EQ(vector.wordsWithoutEnd, plain.wordsWithoutEnd) << size;
      }
    }
  }
}

TEST(LogMarks, NextMarkFindsTheFirstMarkBeforeTheStop) {
  LogMarks marks;
  const std::string block = "ab,cd\r\nefgh" + std::string(100, 'x') + ",";
  marks.markPlainly(block.data(), block.size());
  EXPECT_EQ(nextMark(marks.ends.data(), 0, block.size()), 2u);
  EXPECT_EQ(nextMark(marks.ends.data(), 3, block.size()), 5u);
  EXPECT_EQ(nextMark(marks.ends.data(), 6, block.size()), block.size() - 1);
  EXPECT_EQ(nextMark(marks.ends.data(), 6, 50), 50u);
}

}  // namespace
}  // namespace mosswick
