/*
 * Trims and splits UTF-8 text by Unicode code points rather than bytes. Both functions let
 * next_code_point move the position on and keep where each code point began, so cuts fall between
 * code points.
 */
#include "util/text.h"

#include "util/utf8.h"

namespace varnock::util {

bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // The run of typographic spaces; the zero-width space U+200B lies just outside it and counts
      // as text.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool is_line_separator(char32_t cp) {
  switch (cp) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x1C: case 0x1D: case 0x1E:
    case 0x85: case 0x2028: case 0x2029:
      return true;
    default:
      return false;
  }
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;  // byte after the last non-space code point
  bool seen = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = next_code_point(text, pos);
    if (!is_white_space(cp)) {
      if (!seen) begin = start;
      seen = true;
      // Moves on with each non-space, so inner spaces stay: "  a b " gives begin 2, end 5 and "a
      // b".
      end = pos;
    }
  }
  if (!seen) return {};
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t line_start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = next_code_point(text, pos);
    if (!is_line_separator(cp)) continue;
    lines.emplace_back(text.substr(line_start, start - line_start));
    // CR LF is one line end; otherwise "a\r\nb" would gain an empty line in the middle.
    if (cp == U'\r' && pos < text.size() && text[pos] == '\n') ++pos;
    line_start = pos;
  }
  // Text ending in a separator adds no empty last line: "a\n" gives one line, "\n\n" two empty
  // ones.
  if (line_start < text.size()) lines.emplace_back(text.substr(line_start));
  return lines;
}

}  // namespace varnock::util
