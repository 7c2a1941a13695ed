/*
 * Formats decimal text by working on its digits as characters. A plain request is answered by
 * format_fixed_fast from a stack buffer; otherwise parse_decimal splits the text into coefficient
 * and exponent, rescale or round_significant rounds them where a precision asks for it, and
 * format_decimal decides where the point goes. Both paths describe the result as sign, integer
 * digits and Tail and end in lay_out, which appends it. A false result comes before lay_out, so
 * the output is then unchanged.
 */
#include "jobs/format/format_decimal.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "jobs/format/number_layout.h"

namespace varnock::jobs::format {
namespace {

// Relies on a zero coefficient being exactly "0": parse_decimal strips "000" to that, and rescale
// does not pad a zero.
bool is_zero(const DecimalNumber& d) {
  return d.coefficient == "0";
}

void strip_leading_zeros(std::string& digits) {
  // Stops before the last digit, so "000" becomes "0" and not an empty string.
  std::size_t lead = 0;
  while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  // Reached when the digits were nines throughout: "99" has become "00" and grows to "100", one
  // digit longer.
  digits.insert(digits.begin(), '1');
}

// Gives the number the exponent `exponent`, rounding half to even when digits are lost.
void rescale(DecimalNumber& d, std::int64_t exponent) {
  std::string& c = d.coefficient;
  // A zero only changes its exponent; appended zeros would make "000", which is_zero does not
  // recognise.
  if (is_zero(d)) {
    d.exponent = exponent;
    return;
  }
  if (d.exponent >= exponent) {
    c.append(static_cast<std::size_t>(d.exponent - exponent), '0');
    d.exponent = exponent;
    return;
  }
  // Number of leading digits that survive: "2675" with exponent -3 taken to -2 keeps 4 - 3 + 2 =
  // 3. It is below the size here, so c[k] is the first dropped digit.
  const std::int64_t keep = static_cast<std::int64_t>(c.size()) + d.exponent - exponent;
  d.exponent = exponent;
  if (keep < 0) {
    c = "0";  // far below one half of the last kept digit
    return;
  }
  const auto k = static_cast<std::size_t>(keep);
  const bool exact_half = c[k] == '5' && std::all_of(c.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                                     c.end(), [](char x) { return x == '0'; });
  // On an exact half the last kept digit decides: in 2.665 the even 6 stays, in 2.675 the odd 7
  // goes up to 8. With k == 0 the kept part is 0, which is even, so 0.5 gives 0 but 0.51 gives 1.
  const bool up = exact_half ? k > 0 && (c[k - 1] - '0') % 2 == 1 : c[k] >= '5';
  c.resize(k);
  // Gives increment a digit to work on when none was kept: 0.7 as a whole number goes "7", "",
  // "0", "1".
  if (c.empty()) c = "0";
  if (up) increment(c);
  strip_leading_zeros(c);
}

std::int64_t adjusted(const DecimalNumber& d) {
  return d.exponent + static_cast<std::int64_t>(d.coefficient.size()) - 1;
}

// Rounds to `places` significant digits.
void round_significant(DecimalNumber& d, std::int64_t places) {
  if (is_zero(d)) return;
  const std::int64_t before = adjusted(d);
  rescale(d, before + 1 - places);
  // A carry can add a digit: 9.996 to three places becomes 1000 with exponent -2, and this second
  // pass makes it 100 with exponent -1, so 10.0. It drops just a zero, so nothing is rounded
  // twice.
  if (adjusted(d) != before) rescale(d, adjusted(d) + 1 - places);
}

// The text after the integer digits: an optional point, zeros, digits, zeros and a suffix (the
// exponent and "%").
struct Tail {
  bool point = false;
  std::size_t lead_zeros = 0;
  std::string_view digits;
  std::size_t trail_zeros = 0;
  std::string_view suffix;

  std::size_t size() const {
    return (point ? 1 : 0) + lead_zeros + digits.size() + trail_zeros + suffix.size();
  }
};

// Lays out sign, integer digits (grouped, zero-filled to `min_width`) and tail in the width.
void lay_out(std::string& out, char sign, std::string_view int_digits, std::ptrdiff_t min_width,
             const Grouping& grouping, const Tail& tail, const FormatSpec& spec) {
  const std::size_t sign_size = sign != 0 ? 1 : 0;
  const bool plain_digits =
      grouping.separator == 0 && min_width <= static_cast<std::ptrdiff_t>(int_digits.size());
  // The length must be known before anything is written, because the left padding comes first.
  const std::size_t grouped =
      plain_digits ? int_digits.size() : grouped_length(int_digits, min_width, grouping);
  const char32_t fill = spec.has_fill ? spec.fill : U' ';
  const char align = spec.align != 0 ? spec.align : '>';
  const std::size_t used = sign_size + grouped + tail.size();
  const std::size_t width = spec.width.value_or(0);
  const std::size_t padding = width > used ? width - used : 0;
  std::size_t left = 0, inner = 0;
  if (align == '=') {
    inner = padding;
  } else if (align == '^') {
    left = padding / 2;
  } else if (align != '<') {
    left = padding;
  }
  append_fill(out, fill, left);
  if (sign != 0) out += sign;
  append_fill(out, fill, inner);
  if (plain_digits) {
    out += int_digits;
  } else {
    group_digits(&out, int_digits, min_width, grouping, false);
  }
  if (tail.point) out += '.';
  append_fill(out, U'0', tail.lead_zeros);
  out += tail.digits;
  append_fill(out, U'0', tail.trail_zeros);
  if (!tail.suffix.empty()) out += tail.suffix;
  append_fill(out, fill, padding - left - inner);
}

// `zero` must describe the rounded value: with "z", -0.001 shown as 0.00 loses its minus and then
// follows the sign option like a positive number.
char sign_for(bool negative, bool zero, const FormatSpec& spec) {
  if (negative && !(zero && spec.no_neg_zero)) return '-';
  return spec.sign == '+' || spec.sign == ' ' ? spec.sign : 0;
}

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The common case, straight from the text and without allocating: "f" with a precision, or the
// digits as given, without zero fill. False when the general path must handle it.
bool format_fixed_fast(std::string& out, std::string_view text, const FormatSpec& spec) {
  const bool as_given = spec.type == 0 && !spec.precision;
  const bool fixed = (spec.type == U'f' || spec.type == U'F') && spec.precision;
  if ((!as_given && !fixed) || spec.zero_pad) return false;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto dot = text.find('.');
  std::string_view int_part = text.substr(0, dot);
  const std::string_view frac =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  const std::size_t precision = fixed ? *spec.precision : frac.size();
  char buf[160];  // a carry digit, the integer digits and the kept fraction digits
  if (int_part.size() + frac.size() == 0 || int_part.size() + precision + 1 > sizeof buf ||
      !all_digits(int_part) || !all_digits(frac)) {
    return false;
  }
  while (int_part.size() > 1 && int_part.front() == '0') int_part.remove_prefix(1);
  if (int_part.empty()) int_part = "0";

  std::size_t n = int_part.size();
  const std::size_t kept = std::min(precision, frac.size());
  // The digits start at index 1; buf[0] stays free for a carry out of the first digit.
  std::memcpy(buf + 1, int_part.data(), n);
  if (kept > 0) std::memcpy(buf + 1 + n, frac.data(), kept);
  const char* digits = buf + 1;
  if (frac.size() > precision) {
    // Round half to even at the first dropped digit.
    const std::size_t last = n + kept;  // index of the last kept digit in buf
    const char next = frac[precision];
    const bool exact_half =
        next == '5' && frac.find_first_not_of('0', precision + 1) == std::string_view::npos;
    // buf[last] is an integer digit when the precision is 0: "2.5" gives 2 and "3.5" gives 4.
    const bool up = exact_half ? (buf[last] - '0') % 2 == 1 : next >= '5';
    if (up) {
      std::size_t i = last;
      while (i > 0 && buf[i] == '9') buf[i--] = '0';
      // The carry ran through the kept digits: "9.99" with precision 1 holds 99, which turns to 00
      // with a 1 put in front, so n becomes 2 and the text is 10.0.
      if (i == 0) {
        buf[0] = '1';
        digits = buf;
        ++n;
      } else {
        ++buf[i];
      }
    }
  }
  const bool zero = std::all_of(digits, digits + n + kept, [](char c) { return c == '0'; });
  Tail tail;
  tail.point = precision > 0 || spec.alternate;
  tail.digits = std::string_view(digits + n, kept);
  tail.trail_zeros = precision - kept;
  lay_out(out, sign_for(negative, zero, spec), std::string_view(digits, n), 0,
          Grouping{spec.grouping, 3}, tail, spec);
  return true;
}

}  // namespace

std::optional<DecimalNumber> parse_decimal(std::string_view text) {
  DecimalNumber d;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    d.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A second point stays in the fraction and fails the digit check there.
  const auto dot = text.find('.');
  const std::string_view int_part = text.substr(0, dot);
  const std::string_view frac_part =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto digits_only = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (int_part.size() + frac_part.size() == 0 || !digits_only(int_part) ||
      !digits_only(frac_part)) {
    return std::nullopt;
  }
  d.coefficient.reserve(int_part.size() + frac_part.size());
  d.coefficient += int_part;
  d.coefficient += frac_part;
  // "0.05" gives "005", then "5" with exponent -2; "0.00" gives "0" but keeps exponent -2 and so
  // its two places.
  strip_leading_zeros(d.coefficient);
  d.exponent = -static_cast<std::int64_t>(frac_part.size());
  return d;
}

bool format_decimal(std::string& out, std::string_view text, const FormatSpec& spec) {
  if (!takes_floating_type(spec.type)) return false;
  // The decimal module's spec reading is stricter than float's: a "0" flag excludes an
  // alignment, and the width may not start with a zero.
  if ((spec.zero_pad && spec.align != 0) || spec.width_leading_zero) return false;
  if (format_fixed_fast(out, text, spec)) return true;
  auto number = parse_decimal(text);
  if (!number) return false;
  const bool digits_as_given = spec.type == 0 && !spec.precision;
  char type = spec.type == 0 ? 'G' : static_cast<char>(spec.type);
  const bool locale_type = type == 'n';
  if (locale_type) type = 'g';
  std::optional<std::int64_t> precision;
  if (spec.precision) precision = static_cast<std::int64_t>(*spec.precision);
  if (precision == 0 && (type == 'g' || type == 'G')) precision = 1;

  DecimalNumber d = std::move(*number);
  // Multiplies by 100 without touching a digit: 0.125 is 125 with exponent -3, then -1, which
  // reads 12.5.
  if (type == '%') d.exponent += 2;
  const bool fixed_type = type == 'f' || type == 'F' || type == '%';
  if (precision) {
    if (type == 'e' || type == 'E') {
      round_significant(d, *precision + 1);
    } else if (fixed_type) {
      rescale(d, -*precision);
    } else if (static_cast<std::int64_t>(d.coefficient.size()) > *precision) {
      // The general types cut surplus digits but add none: 1.5 with ".4g" stays 1.5.
      round_significant(d, *precision);
    }
  }
  const bool zero = is_zero(d);
  // "0" with "%" has exponent 2 by now and would come out as "000%" without this.
  if (zero && d.exponent > 0 && fixed_type) rescale(d, 0);

  // Where the point goes, counted in digits of the coefficient.
  const auto length = static_cast<std::int64_t>(d.coefficient.size());
  const std::int64_t left_digits = d.exponent + length;
  std::int64_t dot_place;
  if (digits_as_given || fixed_type) {
    dot_place = left_digits;
  } else if (type == 'e' || type == 'E') {
    // A zero was not padded by round_significant, so the point moves left instead: ".3e" gives -2,
    // two zeros and then the coefficient's own "0", three places in total.
    dot_place = zero && precision ? 1 - *precision : 1;
  } else {
    // 0.000001 has left_digits -5 and stays in fixed notation, 0.0000001 has -6 and gets an
    // exponent. A positive exponent arises from rounding: 1234 with ".2g" is 12 with exponent 2,
    // written 1.2e+3.
    dot_place = d.exponent <= 0 && left_digits > -6 ? left_digits : 1;
  }
  std::string_view int_digits = "0";
  std::string padded_int;  // only when zeros follow the coefficient before the point
  std::size_t frac_zeros = 0;
  std::string_view frac_digits;
  // The views below point into d.coefficient or padded_int, so neither may change until lay_out
  // has run.
  const std::string_view coefficient = d.coefficient;
  if (dot_place < 0) {
    frac_zeros = static_cast<std::size_t>(-dot_place);
    frac_digits = coefficient;
  } else if (dot_place > length) {
    // Happens for "%" on whole numbers: 5 has exponent 2, so dot_place is 3 and two zeros make
    // "500".
    padded_int = d.coefficient;
    padded_int.append(static_cast<std::size_t>(dot_place - length), '0');
    int_digits = padded_int;
  } else {
    if (dot_place > 0) int_digits = coefficient.substr(0, static_cast<std::size_t>(dot_place));
    frac_digits = coefficient.substr(static_cast<std::size_t>(dot_place));
  }
  const std::int64_t exponent = left_digits - dot_place;

  const bool point = frac_zeros + frac_digits.size() > 0 || spec.alternate;
  char suffix[32];
  std::size_t suffix_size = 0;
  if (exponent != 0 || type == 'e' || type == 'E') {
    suffix[0] = (type == 'E' || type == 'G') ? 'E' : 'e';
    suffix[1] = exponent < 0 ? '-' : '+';
    const auto end =
        std::to_chars(suffix + 2, suffix + sizeof suffix - 1, exponent < 0 ? -exponent : exponent)
            .ptr;
    suffix_size = static_cast<std::size_t>(end - suffix);
  }
  if (type == '%') suffix[suffix_size++] = '%';
  Tail tail;
  tail.point = point;
  tail.lead_zeros = frac_zeros;
  tail.digits = frac_digits;
  tail.suffix = std::string_view(suffix, suffix_size);
  const char sign = sign_for(d.negative, zero, spec);

  Grouping grouping;
  if (!locale_type) grouping.separator = spec.grouping;
  // The "0" flag fills the digits with zeros (grouped) up to the width.
  std::ptrdiff_t min_width = 0;
  // What sign and tail leave for the integer digits: "08.2f" of -3.14159 has 8 - (3 + 1) = 4, so
  // "-0003.14". Signed, because a narrow width makes it negative, which means no filling.
  if (spec.zero_pad) {
    min_width = static_cast<std::ptrdiff_t>(spec.width.value_or(0)) -
                static_cast<std::ptrdiff_t>(tail.size() + (sign != 0 ? 1 : 0));
  }
  lay_out(out, sign, int_digits, min_width, grouping, tail, spec);
  return true;
}

}  // namespace varnock::jobs::format
