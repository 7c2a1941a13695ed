/*
 * Turns a double into text in two stages. to_digits produces rounded digits and a point position
 * in a Scratch buffer, and float_short arranges them in fixed or exponent notation in the caller's
 * buffer. format_double maps the format spec to a code, a precision and flags, cuts the resulting
 * text into sign, integer digits and remainder, and passes these to write_number. The stages hand
 * on pointers and views, so a buffer has to outlive the step that reads from it.
 */
#include "jobs/format/format_double.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "jobs/format/number_layout.h"

namespace varnock::jobs::format {
namespace {

// Stack storage with a heap fallback for the rare large precision.
class Scratch {
 public:
  explicit Scratch(std::size_t needed) {
    if (needed > sizeof local_) heap_.resize(needed);
  }
  // An empty heap_ means that local_ is in use; data() and size() must decide this alike.
  char* data() { return heap_.empty() ? local_ : heap_.data(); }
  std::size_t size() const { return heap_.empty() ? sizeof local_ : heap_.size(); }

 private:
  char local_[640];
  std::string heap_;
};

// Room for 309 integer digits, a point, the requested digits, an exponent and padding zeros.
constexpr std::size_t room_for(int precision) {
  return static_cast<std::size_t>(precision) + 420;
}

// Correctly rounded decimal digits of a finite magnitude, without trailing zeros ("0" for zero),
// and the position of the decimal point: value = 0.DIGITS * 10^point.
struct Digits {
  // Points into the Scratch given to to_digits and has no terminator.
  const char* p = nullptr;
  std::size_t n = 0;
  int point = 1;
};

enum class Mode { shortest, significant, fixed };

// magnitude * 10^precision rounded to a whole number, half to even on the exact binary value
// (what the general conversion gives), computed with integers when that is exact: precision up
// to 4 keeps mantissa * 5^precision within 64 bits.
std::optional<std::uint64_t> scaled_exactly(double magnitude, int precision) {
  if (precision > 4 || !(magnitude < 1e15)) return std::nullopt;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  // Needs a clear sign bit, or it would land in the exponent; float_short passes std::fabs(value).
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent;  // magnitude = mantissa * 2^exponent
  // Subnormal numbers have no implied leading bit and share one fixed exponent.
  if (biased == 0) {
    exponent = -1074;
  } else {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  std::uint64_t n = mantissa;
  for (int i = 0; i < precision; ++i) n *= 5;  // times 10^p = 5^p * 2^p
  // The wanted value is n / 2^shift. For 0.125 with precision 2, n is 25 * 2^52 and shift is 53:
  // the quotient is 12 and the rest exactly half, so the even 12 stays and the text is 0.12.
  const int shift = -(exponent + precision);
  if (shift <= 0) return n << -shift;        // below 1e15 * 10^4: no overflow
  // Shifting a 64-bit value by 64 or more is undefined, so this case must leave before the shifts
  // below.
  if (shift >= 64) return std::uint64_t{0};  // n < 2^63, so the value is below one half
  const std::uint64_t quotient = n >> shift;
  const std::uint64_t rest = n & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return quotient + ((rest > half || (rest == half && (quotient & 1) != 0)) ? 1 : 0);
}

Digits to_digits(double magnitude, Mode mode, int precision, Scratch& scratch) {
  char* first = scratch.data();
  char* last = first + scratch.size();
  if (mode == Mode::fixed) {
    if (const auto scaled = scaled_exactly(magnitude, precision)) {
      Digits d;
      d.p = first;
      d.n = static_cast<std::size_t>(std::to_chars(first, last, *scaled).ptr - first);
      // Taken before the trailing zeros go: 1.5 with precision 2 is "150", point 3 - 2 = 1, then
      // "15". 0.05 is "5" with point -1.
      d.point = static_cast<int>(d.n) - precision;
      while (d.n > 1 && d.p[d.n - 1] == '0') --d.n;
      if (d.n == 1 && d.p[0] == '0') d.point = 1;
      return d;
    }
  }
  std::to_chars_result r{};
  switch (mode) {
    case Mode::shortest:
      r = std::to_chars(first, last, magnitude, std::chars_format::scientific);
      break;
    case Mode::significant:
      // The library counts digits after the first one, this mode counts them all.
      r = std::to_chars(first, last, magnitude, std::chars_format::scientific, precision - 1);
      break;
    case Mode::fixed:
      r = std::to_chars(first, last, magnitude, std::chars_format::fixed, precision);
      break;
  }
  char* end = r.ptr;
  Digits d;
  if (mode == Mode::fixed) {
    // "123.4500" or "0.0012": drop the point, then the leading zeros.
    char* dot = static_cast<char*>(std::memchr(first, '.', static_cast<std::size_t>(end - first)));
    int point = static_cast<int>((dot ? dot : end) - first);
    if (dot) {
      std::memmove(dot, dot + 1, static_cast<std::size_t>(end - dot - 1));
      --end;
    }
    char* start = first;
    // "0.0012" is "00012" with point 1 by now; skipping three zeros leaves "12" with point -2. The
    // last digit stays, so zero keeps its "0".
    while (start + 1 < end && *start == '0') {
      ++start;
      --point;
    }
    d.p = start;
    d.n = static_cast<std::size_t>(end - start);
    d.point = point;
  } else {
    // "d.ddde+XX": drop the point after the first digit, read the exponent.
    char* e = static_cast<char*>(std::memchr(first, 'e', static_cast<std::size_t>(end - first)));
    int exponent = 0;
    // from_chars reads a minus but no plus sign, so the plus is skipped.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    char* digits_end = e;
    if (e - first > 1 && first[1] == '.') {
      std::memmove(first + 1, first + 2, static_cast<std::size_t>(e - first - 2));
      --digits_end;
    }
    d.p = first;
    d.n = static_cast<std::size_t>(digits_end - first);
    // The point moves in front of the first digit: 1.5e-07 becomes "15" with point -6.
    d.point = exponent + 1;
  }
  while (d.n > 1 && d.p[d.n - 1] == '0') --d.n;
  if (d.n == 1 && d.p[0] == '0') d.point = 1;
  return d;
}

struct ShortFlags {
  bool add_dot_0 = false;
  bool alternate = false;
  bool no_neg_zero = false;
  bool upper = false;
};

// Python's format_float_short: `code` is 'e', 'f', 'g' or 'r' (shortest). Writes into `buf`
// (room_for(precision) bytes) and returns the text.
std::string_view float_short(double value, char code, int precision, const ShortFlags& flags,
                             char* buf) {
  char* p = buf;
  // signbit also sees the sign of -0.0, which a comparison with zero would miss.
  const bool negative = std::signbit(value);
  if (std::isnan(value) || std::isinf(value)) {
    std::string_view word =
        std::isnan(value) ? (flags.upper ? "NAN" : "nan") : (flags.upper ? "INF" : "inf");
    if (negative && !std::isnan(value)) *p++ = '-';  // a NaN's sign is not shown
    std::memcpy(p, word.data(), word.size());
    return std::string_view(buf, static_cast<std::size_t>(p - buf) + word.size());
  }
  Scratch scratch(room_for(precision));
  Digits d;
  switch (code) {
    case 'e':
      d = to_digits(std::fabs(value), Mode::significant, precision + 1, scratch);
      break;
    case 'f':
      d = to_digits(std::fabs(value), Mode::fixed, precision, scratch);
      break;
    case 'g':
      // Changes the local precision, so the choice of notation below uses 1 as well.
      if (precision == 0) precision = 1;
      d = to_digits(std::fabs(value), Mode::significant, precision, scratch);
      break;
    default:
      d = to_digits(std::fabs(value), Mode::shortest, 0, scratch);
      break;
  }
  const auto digits_len = static_cast<long>(d.n);
  long point = d.point;
  bool use_exp = false;
  // End of the digits to show, counted from the first one; places past digits_len are filled with
  // zeros. 1.5 with ".3f" has point 1, so the end is 4 and two zeros follow "15".
  long vdigits_end = digits_len;
  switch (code) {
    case 'e':
      use_exp = true;
      vdigits_end = precision + 1;
      break;
    case 'f':
      vdigits_end = point + precision;
      break;
    case 'g':
      // With add_dot_0 a digit after the point has to fit too, so the limit is one lower: 123.0
      // with precision 3 gives 1.23e+02, while "g" gives 123.
      if (point <= -4 || point > (flags.add_dot_0 ? precision - 1 : precision)) use_exp = true;
      if (flags.alternate) vdigits_end = precision;
      break;
    default:
      if (point <= -4 || point > 16) use_exp = true;
      break;
  }
  long exponent = 0;
  if (use_exp) {
    exponent = point - 1;
    point = 1;
  }
  // Starts one place before the point, which yields the "0" in front of it: point -2 gives -3, so
  // one zero, the point, then two zeros.
  const long vdigits_start = point <= 0 ? point - 1 : 0;
  if (!use_exp && flags.add_dot_0) {
    vdigits_end = vdigits_end > point ? vdigits_end : point + 1;
  } else {
    vdigits_end = vdigits_end > point ? vdigits_end : point;
  }

  auto zeros = [&](long count) {
    if (count <= 0) return;  // mostly none: no call for them
    std::memset(p, '0', static_cast<std::size_t>(count));
    p += count;
  };
  auto copy = [&](const char* from, long count) {
    std::memcpy(p, from, static_cast<std::size_t>(count));
    p += count;
  };
  const bool zero = d.n == 1 && d.p[0] == '0';
  if (negative && !(flags.no_neg_zero && zero)) *p++ = '-';
  // Three exclusive cases write the point: before the digits here, within or right after them, or
  // after filled zeros as in 1200, where "12" has point 4.
  if (point <= 0) {
    zeros(point - vdigits_start);
    *p++ = '.';
    zeros(-point);
  } else {
    zeros(-vdigits_start);
  }
  if (0 < point && point <= digits_len) {
    copy(d.p, point);
    *p++ = '.';
    copy(d.p + point, digits_len - point);
  } else {
    copy(d.p, digits_len);
  }
  if (digits_len < point) {
    zeros(point - digits_len);
    *p++ = '.';
    zeros(vdigits_end - point);
  } else {
    zeros(vdigits_end - digits_len);
  }
  // The point was written in any case; without "#" it goes again when no digit follows.
  if (p[-1] == '.' && !flags.alternate) --p;
  if (use_exp) {
    *p++ = flags.upper ? 'E' : 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const long magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *p++ = '0';
    p = std::to_chars(p, p + 8, magnitude).ptr;
  }
  return std::string_view(buf, static_cast<std::size_t>(p - buf));
}

}  // namespace

std::string shortest_double_text(double value) {
  char buf[room_for(0)];
  return std::string(float_short(value, 'r', 0, {}, buf));
}

bool format_double(std::string& out, double value, const FormatSpec& spec) {
  if (!takes_floating_type(spec.type)) return false;
  ShortFlags flags;
  flags.alternate = spec.alternate;
  flags.no_neg_zero = spec.no_neg_zero;
  char code = 'r';
  int precision = -1;
  if (spec.precision) precision = static_cast<int>(*spec.precision);
  bool percent = false;
  int default_precision = 6;
  switch (spec.type) {
    case 0:
      // With a precision: like "g", keeping at least one digit after the point. Without: the
      // plain text.
      if (precision >= 0) flags.add_dot_0 = true;
      default_precision = 0;
      break;
    case U'e':
    case U'E':
      code = 'e';
      break;
    case U'f':
    case U'F':
      code = 'f';
      break;
    case U'%':
      code = 'f';
      // The product is a double again, so rounding sees its binary value, and a very large input
      // becomes "inf%".
      value *= 100;
      percent = true;
      break;
    default:  // g, G, n
      code = 'g';
      break;
  }
  flags.upper = spec.type == U'E' || spec.type == U'F' || spec.type == U'G';
  if (precision < 0) {
    precision = default_precision;
  } else if (code == 'r') {
    // Without a type, a given precision replaces the shortest digits by the "g" rules.
    code = 'g';
  }
  Scratch text_buffer(room_for(precision) + 1);
  std::string_view text = float_short(value, code, precision, flags, text_buffer.data());
  if (percent) {
    // The text starts at the front of text_buffer, whose one extra byte is for this sign.
    text_buffer.data()[text.size()] = '%';
    text = std::string_view(text_buffer.data(), text.size() + 1);
  }

  NumberParts parts;
  if (!text.empty() && text.front() == '-') {
    parts.negative = true;
    text.remove_prefix(1);
  }
  // "1234.50%" splits into digits "1234" and remainder "50%". "inf" and "nan" have no digits and
  // go into the remainder whole.
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  parts.digits = text.substr(0, n);
  text.remove_prefix(n);
  if (!text.empty() && text.front() == '.') {
    parts.has_decimal = true;
    text.remove_prefix(1);
  }
  parts.remainder = text;
  write_number(out, parts, spec, resolve_layout(spec, true), grouping_for(spec), false);
  return true;
}

}  // namespace varnock::jobs::format
