#pragma once

#include <array>
#include <string_view>

namespace mosswick {

// The keywords of the callers log's lines, which the line scanner tests and whose first two
// letters the marks of a block stand for.
enum class Keyword : unsigned char { kCalledAt, kDownload, kUpload, kExec, kNoAct, kOffAt };

struct KeywordText {
  Keyword keyword;
  std::string_view text;
};

// The keywords begin with different letters, so the first byte tells which one may stand there.
inline constexpr std::array<KeywordText, 6> kKeywords = {{
    {Keyword::kCalledAt, "called at "},
    {Keyword::kDownload, "Download"},
    {Keyword::kUpload, "Upload"},
    {Keyword::kExec, "Exec"},
    {Keyword::kNoAct, "No act"},
    {Keyword::kOffAt, "off at "},
}};

// Whether a keyword's first two letters stand at c and next: a candidate for the keyword.
constexpr bool startsKeyword(char c, char next) {
  for (const KeywordText& keyword : kKeywords) {
    if (c == keyword.text[0] && next == keyword.text[1]) return true;
  }
  return false;
}

}  // namespace mosswick
