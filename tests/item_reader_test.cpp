/*
 * Checks how text and number items are read from a file's bytes. A helper turns a whole byte
 * string into a list of text items and puts the error that stopped the reading last, so one
 * comparison covers both the items and how they ended. The number tests read text afterwards to
 * see where the numbers stopped.
 */
#include "base/item_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/error_matchers.h"
#include "support/string_source.h"

namespace mosswick {
namespace {

using testing::StringSource;

// Reads text items until the end of the file, noting the error that ended them.
std::vector<Text> textItems(const std::string& bytes, size_t blockSize = 4096) {
  StringSource source(bytes, blockSize);
  std::vector<Text> items;
  try {
    // Only an exception leaves this loop. A NumberedError becomes the last entry, so the returned
    // list has at least one element and taking [0] from it is valid.
    for (;;) items.push_back(readTextItem(source));
  } catch (const NumberedError& error) {
    items.push_back("<error " + std::to_string(error.code()) + ">");
  }
  return items;
}

struct TextItemCase {
  const char* name;
  std::string bytes;
  std::vector<Text> items;
};

TEST(ReadTextItem, FollowsTheItemRules) {
  const TextItemCase cases[] = {
      {"blanks trimmed", "  Quillfen 808  \r\n", {"Quillfen 808", "<error 62>"}},
      {"comma splits", "a, b\r\n", {"a", "b", "<error 62>"}},
      {"quoted", "\"a, b\r\nc\" , x\r\n", {"a, b\r\nc", "x", "<error 62>"}},
      {"quoted then text", "\"q\"rest\r\n", {"q", "rest", "<error 62>"}},
      {"unclosed quote", "\"abc", {"abc", "<error 62>"}},
      {"empty line", "\r\n\r\nx\r\n", {"", "", "x", "<error 62>"}},
      {"only a line end", "\r\n", {"", "<error 62>"}},
      {"line feeds joined", "line1\nline2\r\n", {"line1line2", "<error 62>"}},
      {"return after line feed", "a\n\rb\r\n", {"ab", "<error 62>"}},
      {"tabs", "\tTab lead\t \r\n", {"Tab lead\t", "<error 62>"}},
      {"leading line feed", "\n  x\r\n", {"x", "<error 62>"}},
      {"no last line end", "a\r\nlast", {"a", "last", "<error 62>"}},
      {"spaces after last line", "a\r\n   ", {"a", "<error 62>"}},
      {"ctrl-z ends",
       "ab\x1A"
       "cd\r\n",
       {"ab", "<error 62>"}},
      {"nul dropped", std::string("a\0b\r\n", 5), {"ab", "<error 62>"}},
      {"lone return", "a\rb\r\n", {"a", "b", "<error 62>"}},
      {"empty file", "", {"<error 62>"}},
      {"trailing comma", "a,\r\n", {"a", "", "<error 62>"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textItems(c.bytes), c.items) << c.name;
    // One-byte blocks put a block edge between the two bytes of a line end, and between a quote
    // and what follows it.
    EXPECT_EQ(textItems(c.bytes, 1), c.items) << c.name << " in one-byte blocks";
  }
}

// The limit counts the item without its line end: 32767 bytes pass and 32768 raise. The last input
// has no line end at all, so the error does not depend on finding one.
TEST(ReadTextItem, AnItemOver32767BytesRaisesError5) {
  EXPECT_EQ(textItems(std::string(32767, 'x') + "\r\n")[0].size(), 32767u);
  EXPECT_EQ(textItems(std::string(32768, 'x') + "\r\n")[0], "<error 5>");
  EXPECT_EQ(textItems(std::string(32768, 'x') + "\n\r\n")[0], "<error 5>");
  EXPECT_EQ(textItems(std::string(100000, 'x'), 512)[0], "<error 5>");
}

// The block-wise reader must give exactly what a byte-at-a-time reading gives.
TEST(ReadTextItem, GivesTheSameItemsInAnyBlockSize) {
  // The fixed seed repeats the same inputs in each run, so the round number in a failure message
  // identifies its bytes.
  std::mt19937 random(808);
  const char alphabet[] = {'a', ' ', ',', '\r', '\n', '"', '\t', '\0', 'Z'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int size = static_cast<int>(random() % 200);
    for (int i = 0; i < size; ++i) bytes += alphabet[random() % sizeof alphabet];
    const auto expected = textItems(bytes, 1);
    for (size_t block : {2u, 3u, 7u, 64u, 4096u}) {
      EXPECT_EQ(textItems(bytes, block), expected) << "round " << round << " block " << block;
    }
  }
}

struct NumberItemCase {
  const char* name;
  std::string bytes;
  // One readNumberItem call is made for each value; rest is what readTextItem gives after them, or
  // the text of its error.
  std::vector<Single> values;
  Text rest;
};

// In "9600 baud" the space ends the number and "baud" stays for the next read, but in " 9600 " the
// line end after the space is consumed too.
TEST(ReadNumberItem, EndsAtASpaceCommaOrLineEnd) {
  const NumberItemCase cases[] = {
      {"spaces around", " 9600 \r\nnext\r\n", {9600}, "next"},
      {"empty line", "\r\nnext\r\n", {0}, "next"},
      {"word after", "9600 baud\r\n", {9600}, "baud"},
      {"comma", "1,2\r\nnext\r\n", {1, 2}, "next"},
      {"quoted", "\"12\"\r\nnext\r\n", {0}, "next"},
      {"line feed kept", "1\n2\r\nnext\r\n", {12}, "next"},
      {"no line end", "7", {7}, "<error 62>"},
  };
  for (const auto& c : cases) {
    StringSource source(c.bytes);
    for (Single value : c.values) EXPECT_EQ(readNumberItem(source), value) << c.name;
    try {
      EXPECT_EQ(readTextItem(source), c.rest) << c.name;
    } catch (const NumberedError& error) {
      EXPECT_EQ("<error " + std::to_string(error.code()) + ">", c.rest) << c.name;
    }
  }
}

// Blanks alone run into the end of the file, unlike an empty line, which reads as 0. 1E39 is above
// the largest Single, about 3.4E38.
TEST(ReadNumberItem, RaisesAtTheEndAndBeyondTheSingleRange) {
  StringSource spaces("   ");
  EXPECT_RAISES(readNumberItem(spaces), kInputPastEndOfFile);
  StringSource huge("1E39\r\n");
  EXPECT_RAISES(readNumberItem(huge), kOverflow);
}

}  // namespace
}  // namespace mosswick
