#include "jobs/format/format_text.h"

#include <cstdint>
#include <cstring>

#include "jobs/format/number_layout.h"
#include "util/utf8.h"

namespace varnock::jobs::format {

std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) util::next_code_point(text, pos);
  return pos;
}

std::size_t code_points(std::string_view text) {
  // Every byte but a continuation byte starts a code point; for well-formed UTF-8 (all text a
  // MySQL client delivers) this is the code point count, and it is fast.
  // Eight bytes at a time: a continuation byte has its top bit set and the next one clear.
  std::size_t continuation = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // One bit per continuation byte, moved to the low bit of its byte and summed by multiplying.
    const std::uint64_t marks = (word & ~(word << 1) & 0x8080808080808080ULL) >> 7;
    continuation += static_cast<std::size_t>((marks * 0x0101010101010101ULL) >> 56);
  }
  for (; i < text.size(); ++i) {
    continuation += (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 ? 1 : 0;
  }
  return text.size() - continuation;
}

bool format_text(std::string& out, std::string_view text, const FormatSpec& spec) {
  if ((spec.type != 0 && spec.type != U's') || spec.sign != 0 || spec.no_neg_zero ||
      spec.alternate || spec.align == '=' || spec.grouping != 0) {
    return false;
  }
  if (spec.precision) text = text.substr(0, prefix_bytes(text, *spec.precision));
  if (!spec.width) {
    out += text;
    return true;
  }
  write_padded(out, text, code_points(text), spec.width, resolve_layout(spec, false));
  return true;
}

}  // namespace varnock::jobs::format
