// The format spec mini-language: [[fill]align][sign]["z"]["#"]["0"][width][grouping]["." precision]
// [type], parsed the way Python's str.format parses it, before any value is looked at.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace varnock::jobs::format {

struct FormatSpec {
  char32_t fill = U' ';
  bool has_fill = false;
  char align = 0;            // '<', '>', '^', '=' or 0 when not given
  char sign = 0;             // '+', '-', ' ' or 0
  bool no_neg_zero = false;  // "z"
  bool alternate = false;    // "#"
  bool zero_pad = false;     // a "0" directly before the width (only read as such without a fill)
  std::optional<std::size_t> width;
  bool width_leading_zero = false;  // the width digits start with a zero ("x<05")
  char grouping = 0;                // ',' or '_' or 0
  std::optional<std::size_t> precision;
  char32_t type = 0;      // 0 when not given
  bool is_empty = false;  // the format spec text was empty
};

// Nothing when the text is no valid spec, or when a width or precision exceeds MAX_FIELD_WIDTH.
std::optional<FormatSpec> parse_format_spec(std::string_view text);

// True for the types a floating or decimal number takes: none, "e", "E", "f", "F", "g", "G", "n"
// and "%".
bool takes_floating_type(char32_t type);

// Fill and alignment once the kind of value is known: numbers align right by default and a "0"
// flag means fill "0" with "=" alignment; text aligns left and a "0" flag only sets the fill.
struct Layout {
  char32_t fill = U' ';
  char align = '<';
};
inline Layout resolve_layout(const FormatSpec& spec, bool numeric) {
  Layout layout;
  layout.fill = spec.has_fill ? spec.fill : (spec.zero_pad ? U'0' : U' ');
  if (spec.align != 0) {
    layout.align = spec.align;
  } else if (numeric) {
    layout.align = spec.zero_pad ? '=' : '>';
  } else {
    layout.align = '<';
  }
  return layout;
}

}  // namespace varnock::jobs::format
