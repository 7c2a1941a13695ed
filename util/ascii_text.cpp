/*
 * Works on bytes with explicit ranges, so the locale plays no part.
 */
#include "util/ascii_text.h"

namespace varnock::util {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  // An empty needle matches at every position, so the loop would never end.
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace varnock::util
