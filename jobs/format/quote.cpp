/*
 * Writes text and bytes as quoted literals. The quote is chosen from the whole input before
 * anything is written, because it decides which quote character needs a backslash. After that one
 * pass sends ASCII through the shared escapes, while other characters are copied or written as hex
 * escapes.
 */
#include "jobs/format/quote.h"

#include <unicode/uchar.h>

#include "util/utf8.h"

namespace varnock::jobs::format {
namespace {

constexpr char HEX[] = "0123456789abcdef";

// Writes the highest digit first: four digits shift by 12, 8, 4 and 0. Bits above the given number
// of digits are dropped, so the caller must pick a form wide enough.
void append_hex(std::string& out, char prefix, std::uint32_t value, int digits) {
  out += '\\';
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HEX[(value >> shift) & 0xF];
}

// Separators, format and control characters, unassigned code points and every space but the
// blank cannot be printed.
bool is_printable(char32_t cp) {
  // The blank is itself a space separator and would be refused by the switch.
  if (cp == U' ') return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

char choose_quote(std::string_view s) {
  const bool single = s.find('\'') != std::string_view::npos;
  const bool dbl = s.find('"') != std::string_view::npos;
  // With both kinds of quote present the single one wins, and those inside are escaped.
  return single && !dbl ? '"' : '\'';
}

// Escapes shared by text and bytes: true when `c` (ASCII) was written as an escape.
bool append_ascii_escape(std::string& out, char32_t c, char quote) {
  if (c == static_cast<char32_t>(quote) || c == U'\\') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c == U'\t') {
    out += "\\t";
  } else if (c == U'\n') {
    out += "\\n";
  } else if (c == U'\r') {
    out += "\\r";
  } else if (c < U' ' || c == 0x7F) {
    append_hex(out, 'x', c, 2);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void append_quoted_text(std::string& out, std::string_view text, bool ascii_only) {
  const char quote = choose_quote(text);
  out += quote;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = util::next_code_point(text, pos);
    if (cp < 0x80) {
      if (!append_ascii_escape(out, cp, quote)) out += static_cast<char>(cp);
    } else if (!ascii_only && is_printable(cp)) {
      // A U+FFFD that really stands in the text takes three bytes, so a length of one tells the
      // two apart.
      if (cp == 0xFFFD && pos - start == 1) {
        util::append_utf8(out, cp);  // an invalid byte: shown as the replacement character
      } else {
        out.append(text, start, pos - start);
      }
    } else if (cp <= 0xFF) {
      append_hex(out, 'x', cp, 2);
    } else if (cp <= 0xFFFF) {
      append_hex(out, 'u', cp, 4);
    } else {
      append_hex(out, 'U', cp, 8);
    }
  }
  out += quote;
}

void append_quoted_bytes(std::string& out, std::string_view bytes) {
  const char quote = choose_quote(bytes);
  out += 'b';
  out += quote;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      append_hex(out, 'x', c, 2);
    } else if (!append_ascii_escape(out, c, quote)) {
      out += ch;
    }
  }
  out += quote;
}

}  // namespace varnock::jobs::format
