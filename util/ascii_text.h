// Byte-wise text helpers for ASCII words inside UTF-8 text (URL parts, library messages): other
// bytes pass unchanged, so Thai stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace varnock::util {

// "A"-"Z" as "a"-"z"; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// Every occurrence of `what` replaced by `with`, left to right; a replacement is not searched
// again. An empty `what` changes nothing.
void replace_all(std::string& text, std::string_view what, std::string_view with);

}  // namespace varnock::util
