// UTF-8 inside the program, UTF-16 at the Windows API (Windows builds only).
#pragma once

#include <string>
#include <string_view>

namespace varnock::util {

std::wstring to_wide(std::string_view utf8);
std::string from_wide(std::wstring_view utf16);

}  // namespace varnock::util
