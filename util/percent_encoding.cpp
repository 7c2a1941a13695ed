/*
 * Writes and reads "%XX" escapes byte by byte, so a multi-byte UTF-8 character becomes several
 * escapes. Both decoders share escaped_byte and differ only in what a malformed escape does: the
 * strict one gives up, the lenient one copies the "%" and goes on.
 */
#include "util/percent_encoding.h"

namespace varnock::util {
namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of "%XX" at `at`, or -1 when there is none.
int escaped_byte(std::string_view text, std::size_t at) {
  // Both digits must lie inside the text: "%4" at the end is no escape.
  if (text[at] != '%' || at + 2 >= text.size()) return -1;
  const int high = hex_value(text[at + 1]);
  const int low = hex_value(text[at + 2]);
  // "%2F" gives 2 * 16 + 15 = 47, the slash.
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

std::string percent_encode(std::string_view text, std::string_view also_kept) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, since a negative char shifted right would index before the digit table.
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c) || also_kept.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      out += HEX_DIGITS[c >> 4];
      out += HEX_DIGITS[c & 15];
    }
  }
  return out;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int byte = escaped_byte(text, i);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
    // Skips the two digits; the loop's own step passes the "%".
    i += 2;
  }
  return out;
}

std::string percent_decode_lenient(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In "50%off" the "o" is no hex digit, so the "%" is copied and "off" follows as plain text.
    const int byte = text[i] == '%' ? escaped_byte(text, i) : -1;
    if (byte < 0) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

}  // namespace varnock::util
