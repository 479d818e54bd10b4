#include "scan/log_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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
        ASSERT_EQ(vector.eventList(), plain.eventList()) << size;
        ASSERT_EQ(vector.lineEnds, plain.lineEnds) << size;
      }
    }
  }
}

// A block of marks only, the most places a block can hold, up to the largest block read.
TEST(LogMarks, EveryByteOfABlockMayBeMarked) {
  for (const size_t size :
       {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4097}, size_t{65536 + 128}}) {
    for (const char mark : {'#', '\0', '"'}) {
      const std::string block(size, mark);
      LogMarks plain;
      plain.markPlainly(block.data(), block.size());
      ASSERT_EQ(plain.eventCount, size);
      const std::string padded = block + std::string(LogMarks::kPadding, ' ');
      for (const VectorUnit unit : {VectorUnit::kWidest, VectorUnit::kBaseline}) {
        LogMarks vector;
        vector.mark(padded.data(), block.size(), unit);
        EXPECT_EQ(vector.eventList(), plain.eventList()) << size;
        EXPECT_EQ(vector.events[vector.eventCount], LogMarks::kPastEvery) << size;
      }
    }
  }
}

// The carriage returns that bound an item's length are told for each chunk, one at the byte
// before a chunk counting for it, on both sides of every chunk edge.
TEST(LogMarks, TheLineEndsOfEachChunkAreTheVectorOnes) {
  constexpr size_t kChunk = LogMarks::kChunk;
  const size_t size = 3 * kChunk + 100;
  for (const size_t at : {size_t{0}, kChunk - 2, kChunk - 1, kChunk, 2 * kChunk - 1, size - 1}) {
    std::string block(size, 'x');
    block[at] = '\r';
    LogMarks plain;
    plain.markPlainly(block.data(), block.size());
    std::vector<std::uint8_t> expected(4, 0);
    expected[(at + 1) / kChunk] = 1;
    EXPECT_EQ(plain.lineEnds, expected) << at;
    const std::string padded = block + std::string(LogMarks::kPadding, ' ');
    for (const VectorUnit unit : {VectorUnit::kWidest, VectorUnit::kBaseline}) {
      LogMarks vector;
      vector.mark(padded.data(), block.size(), unit);
      EXPECT_EQ(vector.lineEnds, expected) << at;
      EXPECT_EQ(vector.eventList(), plain.eventList()) << at;
    }
  }
}

}  // namespace
}  // namespace mosswick
