// Plain and quoted text forms of result values.
#include <cstdio>

#include "jobs/format/format_double.h"
#include "jobs/format/quote.h"
#include "jobs/render_message.h"
#include "util/overloaded.h"
#include "util/utf8.h"

namespace varnock::jobs {
namespace {

std::string date_text(const Date& d) {
  char buf[32];
  // The minus sign counts toward the width in "%04d", so year -5 would come out as "-005". Writing
  // the sign separately gives "-0005".
  const int n = d.year < 0
                    ? std::snprintf(buf, sizeof buf, "-%04d-%02u-%02u", -d.year, d.month, d.day)
                    : std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", d.year, d.month, d.day);
  return std::string(buf, static_cast<std::size_t>(n));
}

// Two digits are only the least for the hours, so 838 hours print in full. The fraction appears
// only when it is not zero, and then with all six digits: 5 microseconds give ".000005".
void append_clock(std::string& out, unsigned hours, unsigned minute, unsigned second,
                  unsigned microsecond) {
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", hours, minute, second);
  if (microsecond != 0) {
    // Continues at the terminating zero of the first part, with the buffer size reduced to match.
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%06u", microsecond);
  }
  out.append(buf, static_cast<std::size_t>(n));
}

// Text a person can read: valid UTF-8 without control characters other than tab, LF and CR.
bool is_readable_text(std::string_view bytes) {
  // Once the text is known to be valid UTF-8, looking at single bytes is enough: the bytes of a
  // longer sequence are all 0x80 or above and cannot be mistaken for control characters. Empty
  // input passes, so empty bytes give an empty text and not a bare "0x".
  if (!util::is_valid_utf8(bytes)) return false;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
  }
  return true;
}

std::string hex_text(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out = "0x";
  for (const char ch : bytes) {
    // A negative char would index outside the digit table, hence the unsigned type.
    const auto c = static_cast<unsigned char>(ch);
    out += HEX[c >> 4];
    out += HEX[c & 0xF];
  }
  return out;
}

}  // namespace

// There is no catch-all here, so a kind that no lambda accepts stops the build.
std::string value_text(const Value& value) {
  return std::visit(
      util::Overloaded{
          [](const Null&) { return std::string("NULL"); },
          [](const std::string& s) { return s; },
          [](std::int64_t v) { return std::to_string(v); },
          [](std::uint64_t v) { return std::to_string(v); },
          [](const Decimal& d) { return d.text; },
          [](double v) { return format::shortest_double_text(v); },
          [](const Date& d) { return date_text(d); },
          [](const DateTime& dt) {
            std::string out = date_text(dt.date);
            out += ' ';
            append_clock(out, dt.hour, dt.minute, dt.second, dt.microsecond);
            return out;
          },
          [](const Time& t) {
            // The sign is kept apart from the magnitudes, so minus half an hour still reads
            // "-00:30:00".
            std::string out = t.negative ? "-" : "";
            append_clock(out, t.hours, t.minute, t.second, t.microsecond);
            return out;
          },
          [](const Bytes& b) { return is_readable_text(b.data) ? b.data : hex_text(b.data); },
      },
      value);
}

// Unlike value_text, NULL reads "None" and bytes are quoted even when readable. Dates and times
// are their plain text in quotes. The generic lambda takes the numbers, and it would also take any
// kind added later without an overload of its own.
std::string value_repr(const Value& value) {
  std::string out;
  std::visit(
      util::Overloaded{
          [&](const Null&) { out = "None"; },
          [&](const std::string& s) { format::append_quoted_text(out, s, false); },
          [&](const Bytes& b) { format::append_quoted_bytes(out, b.data); },
          [&](const Date&) { format::append_quoted_text(out, value_text(value), false); },
          [&](const DateTime&) { format::append_quoted_text(out, value_text(value), false); },
          [&](const Time&) { format::append_quoted_text(out, value_text(value), false); },
          [&](const auto&) { out = value_text(value); },
      },
      value);
  return out;
}

}  // namespace varnock::jobs
