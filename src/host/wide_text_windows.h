#pragma once

#include <string>
#include <string_view>

namespace mosswick {

// Windows names files in UTF-16; the program's paths are UTF-8 on the host side.
std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

}  // namespace mosswick
