// The placeholder language of a message body, parsed once and filled once per row.
//
// Literal text is copied; "{{" and "}}" write one brace. A placeholder is "{" field ["!"
// conversion]
// [":" spec] "}": the field is a column name followed by ".part" and "[index]" accessors, the
// conversion is "s", "r" or "a", and the format spec may hold placeholders one level deep, filled
// from the same row before the format spec is applied. Parsing follows Python's str.format exactly;
// where Python would fail for every row (a lone brace, a positional field such as "{}" or "{0}", an
// unknown conversion, a key index such as "[x]", nesting too deep) the whole body is invalid and
// every fill fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connectors/value.h"
#include "jobs/format/format_value.h"

namespace varnock::jobs::format {

struct Segment;

struct Accessor {
  bool is_index = false;
  std::string name;       // part name (".name")
  std::size_t index = 0;  // element position ("[index]")
};

struct Field {
  std::string name;
  std::vector<Accessor> accessors;
  char conversion = 0;              // 0, 's', 'r' or 'a'
  bool spec_has_fields = false;     // the format spec is filled from the row first
  Spec spec;                        // when it has no fields
  std::vector<Segment> spec_parts;  // when it has
  std::size_t column_hint = 0;      // where the column stood in the last row
};

struct Segment {
  std::string literal;
  std::optional<Field> field;
};

class BodyTemplate {
 public:
  explicit BodyTemplate(std::string_view body);

  bool valid() const { return valid_; }

  // Appends the body filled from `row` to `out`. False when the fill fails; `out` may then hold
  // part of the line, which the caller discards.
  bool fill(std::string& out, const Row& row);

 private:
  std::vector<Segment> segments_;
  bool valid_ = false;
};

}  // namespace varnock::jobs::format
