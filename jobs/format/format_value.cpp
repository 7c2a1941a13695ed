/*
 * Formats one value under one spec and picks out the parts and elements that field accessors name.
 * A spec is prepared first, keeping its text, its reading as a format spec and, on request, its
 * reading as a date pattern. Formatting then branches on the kind of value: an empty spec is
 * settled first, dates and date-times go through a pattern, and everything else goes to the
 * formatter for its kind. A formatter's false is passed straight up to the caller. Selected parts
 * and elements come back as values of their own, so they can be formatted the same way.
 */
#include "jobs/format/format_value.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

#include "jobs/format/date_pattern.h"
#include "jobs/format/format_decimal.h"
#include "jobs/format/format_double.h"
#include "jobs/format/format_integer.h"
#include "jobs/format/format_text.h"
#include "jobs/render_message.h"
#include "util/utf8.h"

namespace varnock::jobs::format {
namespace {

// The position of a kind in Value, for a switch over its index.
template <class T, std::size_t I = 0>
constexpr std::size_t index_of_impl() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Value>, T>) {
    return I;
  } else {
    return index_of_impl<T, I + 1>();
  }
}
template <class T>
constexpr std::size_t index_of = index_of_impl<T>();

CalendarTime calendar(const Date& d) {
  CalendarTime t;
  t.year = d.year;
  t.month = static_cast<int>(d.month);
  t.day = static_cast<int>(d.day);
  return t;
}

CalendarTime calendar(const DateTime& dt) {
  CalendarTime t = calendar(dt.date);
  t.hour = static_cast<int>(dt.hour);
  t.minute = static_cast<int>(dt.minute);
  t.second = static_cast<int>(dt.second);
  t.microsecond = static_cast<int>(dt.microsecond);
  return t;
}

// The validity check comes before any writing. Without a prepared pattern, one is built from the
// spec text for this call alone.
bool format_calendar(std::string& out, const CalendarTime& t, const Spec& spec) {
  if (!is_valid_calendar_time(t)) return false;
  return spec.date ? spec.date->write(out, t) : DatePattern(spec.text).write(out, t);
}

}  // namespace

Spec make_spec(std::string text, bool reused) {
  Spec spec;
  spec.parsed = parse_format_spec(text);
  // Both readings are taken before the text is moved away below. An empty text needs no pattern,
  // because format_value returns before it looks at one.
  if (reused && !text.empty()) spec.date.emplace(text);
  spec.text = std::move(text);
  return spec;
}

bool format_value(std::string& out, const Value& value, const Spec& spec) {
  // With an empty spec NULL writes nothing, although value_text would give the word "NULL" for it.
  if (spec.text.empty()) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      out += *text;  // the common case, without a copy
    } else if (!std::holds_alternative<Null>(value)) {
      out += value_text(value);
    }
    return true;
  }
  // A date pattern need not be a valid format spec, so dates have to branch off before the check
  // of spec.parsed.
  if (const auto* d = std::get_if<Date>(&value)) return format_calendar(out, calendar(*d), spec);
  if (const auto* dt = std::get_if<DateTime>(&value)) {
    return format_calendar(out, calendar(*dt), spec);
  }
  if (!spec.parsed) return false;
  const FormatSpec& fs = *spec.parsed;
  switch (value.index()) {
    case index_of<std::string>:
      return format_text(out, *std::get_if<std::string>(&value), fs);
    case index_of<std::int64_t>: {
      // For -5 the cast gives 2^64 - 5, and subtracting that from 0 wraps around to 5.
      const std::int64_t v = *std::get_if<std::int64_t>(&value);
      // Two's complement negation in unsigned arithmetic also covers the minimum.
      const auto magnitude =
          v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      return format_integer(out, v < 0, magnitude, fs);
    }
    case index_of<std::uint64_t>:
      return format_integer(out, false, *std::get_if<std::uint64_t>(&value), fs);
    case index_of<Decimal>:
      return format_decimal(out, std::get_if<Decimal>(&value)->text, fs);
    case index_of<double>:
      return format_double(out, *std::get_if<double>(&value), fs);
    case index_of<Null>:
      // NULL still obeys the spec as text does: a width of 5 gives five fill characters, while a
      // sign or a numeric type fails.
      return format_text(out, {}, fs);
    default:
      // Times and bytes are laid out as their text.
      return format_text(out, value_text(value), fs);
  }
}

std::optional<Value> value_part(const Value& value, std::string_view name) {
  struct Part {
    std::string_view name;
    std::int64_t value;
  };
  auto pick = [&](std::initializer_list<Part> parts) -> std::optional<Value> {
    for (const auto& part : parts) {
      if (part.name == name) return Value(part.value);
    }
    return std::nullopt;
  };
  if (const auto* d = std::get_if<Date>(&value)) {
    return pick({{"year", d->year}, {"month", d->month}, {"day", d->day}});
  }
  if (const auto* dt = std::get_if<DateTime>(&value)) {
    return pick({{"year", dt->date.year},
                 {"month", dt->date.month},
                 {"day", dt->date.day},
                 {"hour", dt->hour},
                 {"minute", dt->minute},
                 {"second", dt->second},
                 {"microsecond", dt->microsecond}});
  }
  if (const auto* t = std::get_if<Time>(&value)) {
    return pick({{"hour", t->hours},
                 {"minute", t->minute},
                 {"second", t->second},
                 {"microsecond", t->microsecond}});
  }
  return std::nullopt;
}

std::optional<Value> value_element(const Value& value, std::size_t index) {
  if (const auto* s = std::get_if<std::string>(&value)) {
    // prefix_bytes stops at the end of the text, so a start equal to the size means the index is
    // past the last character. In "aé", index 1 starts at byte 1 and ends at byte 3.
    const std::size_t start = prefix_bytes(*s, index);
    if (start >= s->size()) return std::nullopt;
    std::size_t end = start;
    util::next_code_point(*s, end);
    return Value(s->substr(start, end - start));
  }
  if (const auto* b = std::get_if<Bytes>(&value)) {
    if (index >= b->data.size()) return std::nullopt;
    // The cast keeps byte 0xFF at 255 where char is signed; without it the result would be -1.
    return Value(std::int64_t{static_cast<unsigned char>(b->data[index])});
  }
  return std::nullopt;
}

}  // namespace varnock::jobs::format
