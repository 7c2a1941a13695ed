#include "jobs/format/body_template.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

#include "jobs/format/limits.h"
#include "jobs/format/quote.h"
#include "jobs/render_message.h"
#include "util/utf8.h"

namespace varnock::jobs::format {
namespace {

// Nesting budget: the body is filled at depth 2, a spec's placeholders at depth 1, and a spec
// inside those would need depth 0, which Python refuses.
constexpr int TOP_DEPTH = 2;

// Python's reading of a field part as a number: every character a decimal digit of any script.
// Nothing for other text (and for the empty text); `overflow` is set when it has too many digits.
std::optional<std::size_t> read_integer(std::string_view text, bool& overflow) {
  overflow = false;
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = util::next_code_point(text, pos);
    const auto ucp = static_cast<UChar32>(cp);
    if (u_charType(ucp) != U_DECIMAL_DIGIT_NUMBER) return std::nullopt;
    const auto digit = static_cast<std::size_t>(u_charDigitValue(ucp));
    if (value > (SIZE_MAX - digit) / 10) {
      overflow = true;
    } else {
      value = value * 10 + digit;
    }
  }
  return value;
}

bool parse_template(std::string_view text, int depth, std::vector<Segment>& out);

// Splits "name.part[3]" into the column name and its accessors.
bool parse_field_name(std::string_view text, Field& field) {
  const std::size_t first_end = text.find_first_of(".[");
  field.name = std::string(text.substr(0, first_end));
  bool overflow = false;
  // An empty or all-digit name asks for a positional value, and there are none.
  if (field.name.empty() || read_integer(field.name, overflow) || overflow) return false;
  std::size_t pos = first_end == std::string_view::npos ? text.size() : first_end;
  while (pos < text.size()) {
    Accessor accessor;
    const char kind = text[pos++];
    if (kind == '.') {
      const std::size_t end = std::min(text.find_first_of(".[", pos), text.size());
      accessor.name = std::string(text.substr(pos, end - pos));
      pos = end;
      if (accessor.name.empty()) return false;
    } else if (kind == '[') {
      const std::size_t end = text.find(']', pos);
      if (end == std::string_view::npos) return false;
      const std::string_view item = text.substr(pos, end - pos);
      pos = end + 1;
      if (item.empty()) return false;
      const auto index = read_integer(item, overflow);
      // A key such as "[x]" is looked up by name, which no value supports.
      if (!index || overflow) return false;
      accessor.is_index = true;
      accessor.index = *index;
    } else {
      return false;
    }
    field.accessors.push_back(std::move(accessor));
  }
  return true;
}

// Reads the placeholder after its "{" at `pos`; advances past its "}".
bool parse_field(std::string_view text, std::size_t& pos, int depth, Field& field) {
  const std::size_t n = text.size();
  const std::size_t name_start = pos;
  char c = 0;
  bool stopped = false;
  while (pos < n) {
    c = text[pos++];
    if (c == '{') return false;
    if (c == '[') {
      while (pos < n && text[pos] != ']') ++pos;
      continue;
    }
    if (c == '}' || c == ':' || c == '!') {
      stopped = true;
      break;
    }
  }
  if (!stopped) return false;
  if (!parse_field_name(text.substr(name_start, pos - 1 - name_start), field)) return false;
  if (c == '}') return true;
  if (c == '!') {
    if (pos >= n) return false;
    field.conversion = text[pos++];
    if (field.conversion != 's' && field.conversion != 'r' && field.conversion != 'a') return false;
    if (pos >= n) return false;
    const char after = text[pos++];
    if (after == '}') return true;
    if (after != ':') return false;
  }
  const std::size_t spec_start = pos;
  int count = 1;
  while (pos < n) {
    const char s = text[pos++];
    if (s == '{') {
      field.spec_has_fields = true;
      ++count;
    } else if (s == '}' && --count == 0) {
      const std::string_view spec = text.substr(spec_start, pos - 1 - spec_start);
      if (!field.spec_has_fields) {
        field.spec = make_spec(std::string(spec), true);
        return true;
      }
      return depth - 1 > 0 && parse_template(spec, depth - 1, field.spec_parts);
    }
  }
  return false;
}

bool parse_template(std::string_view text, int depth, std::vector<Segment>& out) {
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (pos < n) {
    const std::size_t start = pos;
    bool markup = false;
    char c = 0;
    while (pos < n) {
      c = text[pos++];
      if (c == '{' || c == '}') {
        markup = true;
        break;
      }
    }
    std::size_t len = pos - start;
    if (markup) {
      const bool at_end = pos >= n;
      if (c == '}' && (at_end || text[pos] != '}')) return false;
      if (c == '{' && at_end) return false;
      if (text[pos] == c) {
        ++pos;  // a doubled brace is literal text
        markup = false;
      } else {
        --len;
      }
    }
    Segment segment;
    segment.literal = std::string(text.substr(start, len));
    if (markup) {
      segment.field.emplace();
      if (!parse_field(text, pos, depth, *segment.field)) return false;
    }
    out.push_back(std::move(segment));
  }
  return true;
}

// Column names are short; comparing them here, a word at a time, beats a call to memcmp.
bool same_name(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, q + i, 8);
    if (x != y) return false;
  }
  if (i + 4 <= n) {
    std::uint32_t x, y;
    std::memcpy(&x, p + i, 4);
    std::memcpy(&y, q + i, 4);
    if (x != y) return false;
    i += 4;
  }
  for (; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

const Value* find_column(const Row& row, const std::string& name, std::size_t& hint) {
  if (hint < row.size() && same_name(row[hint].first, name)) return &row[hint].second;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i].first == name) {
      hint = i;
      return &row[i].second;
    }
  }
  return nullptr;
}

bool fill_segments(std::vector<Segment>& segments, const Row& row, std::string& out);

// Accessors, a conversion or a spec with placeholders: the less common way.
bool fill_field_general(Field& field, const Value* value, const Row& row, std::string& out) {
  std::optional<Value> holder;  // a value derived from the column's, when there is one
  if (std::holds_alternative<Null>(*value)) value = &holder.emplace(std::string());  // NULL: ""
  for (const auto& accessor : field.accessors) {
    auto next = accessor.is_index ? value_element(*value, accessor.index)
                                  : value_part(*value, accessor.name);
    if (!next) return false;
    holder = std::move(*next);
    value = &*holder;
  }
  if (field.conversion != 0) {
    std::string converted;
    if (field.conversion == 's') {
      converted = value_text(*value);
    } else if (const auto* text = std::get_if<std::string>(value)) {
      append_quoted_text(converted, *text, field.conversion == 'a');
    } else {
      converted = value_repr(*value);  // ASCII already for every other kind
    }
    holder = std::move(converted);
    value = &*holder;
  }
  if (!field.spec_has_fields) return format_value(out, *value, field.spec);
  std::string spec_text;
  if (!fill_segments(field.spec_parts, row, spec_text)) return false;
  return format_value(out, *value, make_spec(std::move(spec_text), false));
}

bool fill_field(Field& field, const Row& row, std::string& out) {
  const Value* value = find_column(row, field.name, field.column_hint);
  if (value == nullptr) return false;
  const bool direct = field.accessors.empty() && field.conversion == 0 && !field.spec_has_fields &&
                      !std::holds_alternative<Null>(*value);
  if (direct) return format_value(out, *value, field.spec);
  return fill_field_general(field, value, row, out);
}

bool fill_segments(std::vector<Segment>& segments, const Row& row, std::string& out) {
  // `out` may already hold earlier lines of the message; only this fill counts.
  const std::size_t limit = out.size() + MAX_LINE_BYTES;
  for (auto& segment : segments) {
    if (!segment.literal.empty()) out += segment.literal;
    if (segment.field && !fill_field(*segment.field, row, out)) return false;
    if (out.size() > limit) return false;
  }
  return true;
}

}  // namespace

BodyTemplate::BodyTemplate(std::string_view body) {
  valid_ = parse_template(body, TOP_DEPTH, segments_);
  if (!valid_) segments_.clear();
}

bool BodyTemplate::fill(std::string& out, const Row& row) {
  return valid_ && fill_segments(segments_, row, out);
}

}  // namespace varnock::jobs::format
