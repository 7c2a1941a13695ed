#include "jobs/format/format_text.h"

#include "jobs/format/number_layout.h"
#include "util/utf8.h"

namespace varnock::jobs::format {

std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) util::next_code_point(text, pos);
  return pos;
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
  write_padded(out, text, util::count_code_points(text), spec.width, resolve_layout(spec, false));
  return true;
}

}  // namespace varnock::jobs::format
