#include "base/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace mosswick {
namespace {

// Every start and length of random texts over a small alphabet, so that hits fall at every
// place of a sixteen-byte block and in the tail: the fast search agrees with the plain one.
TEST(ByteSearch, TheFastFormFindsWhatThePlainFormFinds) {
  std::mt19937 random(16);
  const std::string alphabet = "cDUENoaopxf,\r\n-";
  for (int round = 0; round < 200; ++round) {
    std::string text(static_cast<size_t>(random() % 70), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const char* end = text.data() + text.size();
    for (size_t start = 0; start <= text.size(); ++start) {
      const char* p = text.data() + start;
      ASSERT_EQ((findFirstOf<',', '\r', '\n'>(p, end)),
                (scalar::findFirstOf<',', '\r', '\n'>(p, end)))
          << text << " from " << start;
      const BytePairs<'c', 'D', 'o'> firsts;
      const BytePairs<'a', 'o', 'f'> seconds;
      ASSERT_EQ(findFirstPair(p, end, firsts, seconds),
                scalar::findFirstPair(p, end, firsts, seconds))
          << text << " from " << start;
    }
  }
}

}  // namespace
}  // namespace mosswick
