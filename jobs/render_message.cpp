#include "jobs/render_message.h"

#include <algorithm>

#include "jobs/format/body_template.h"
#include "jobs/format/quote.h"
#include "util/text.h"

namespace varnock::jobs {
namespace {

constexpr std::size_t RESERVE_LIMIT = 16 * 1024 * 1024;

// "{'id': 7, 'name': 'สมชาย', 'note': ''}": NULL dumps as the empty text it fills as.
void append_row_dump(std::string& out, const Row& row) {
  out += '{';
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ", ";
    format::append_quoted_text(out, row[i].first, false);
    out += ": ";
    if (std::holds_alternative<Null>(row[i].second)) {
      out += "''";
    } else {
      out += value_repr(row[i].second);
    }
  }
  out += '}';
}

// Every column name of the first row in braces, joined by " | ".
std::string automatic_body(const Row& first) {
  std::string body;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (i > 0) body += " | ";
    body += '{';
    body += first[i].first;
    body += '}';
  }
  return body;
}

void append_row_line(std::string& out, format::BodyTemplate& body, const Row& row) {
  const std::size_t mark = out.size();
  bool filled = false;
  try {
    filled = body.fill(out, row);
  } catch (const std::exception&) {
    filled = false;  // out of memory for this row: it still gets its dump
  }
  if (!filled) {
    out.resize(mark);
    append_row_dump(out, row);
  }
}

}  // namespace

std::optional<std::string> _render_message(std::string_view tmpl, const Rows& rows) {
  if (rows.empty()) return std::nullopt;
  std::string out;
  try {
    const std::vector<std::string> lines = util::split_lines(tmpl);
    std::string body_text;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (i > 1) body_text += '\n';
      body_text += lines[i];
    }
    body_text = util::trim(body_text);
    if (body_text.find('{') == std::string::npos) body_text = automatic_body(rows.front());

    if (!lines.empty() && !lines.front().empty()) {
      out += lines.front();
      out += '\n';
    }
    format::BodyTemplate body(body_text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) out += '\n';
      const std::size_t start = out.size();
      append_row_line(out, body, rows[i]);
      if (i == 0 && rows.size() > 1) {
        // Room for the other rows, judged by the first one, so the text is rarely copied; a
        // huge first line reserves no more than RESERVE_LIMIT.
        const std::size_t line = out.size() - start + 1;
        out.reserve(out.size() + std::min(RESERVE_LIMIT, (rows.size() - 1) * (line + line / 4)));
      }
    }
  } catch (const std::exception&) {
    // Only memory can run out here; the rows rendered so far are still worth sending.
  }
  return out;
}

}  // namespace varnock::jobs
