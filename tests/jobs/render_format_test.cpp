// The format spec mini-language, one table per feature. Expected texts come from python3's
// format() on this machine (decimal.Decimal for decimals), except where a comment says otherwise.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/render_message.h"

namespace varnock::jobs {
namespace {

constexpr std::nullopt_t FAILS = std::nullopt;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

struct SpecCase {
  std::string_view spec;
  Value value;
  std::optional<std::string_view> expected;  // FAILS: the row falls back to its dump
};

// The line that the body "{v:SPEC}" gives for one row holding the value as column v, or nothing
// when the fill failed and the line is the row dump.
std::optional<std::string> fill_spec(std::string_view spec, const Value& value) {
  const std::string tmpl = "\n{v:" + std::string(spec) + "}";
  const auto text = _render_message(tmpl, Rows{Row{{"v", value}}});
  if (!text) return "(no text)";
  if (*text == "{'v': " + value_repr(value) + "}") return std::nullopt;
  return *text;
}

template <std::size_t N>
void check(const SpecCase (&cases)[N]) {
  for (const auto& c : cases) {
    const auto got = fill_spec(c.spec, c.value);
    if (c.expected) {
      EXPECT_EQ(got, std::optional<std::string>(*c.expected))
          << "spec \"" << c.spec << "\" value " << value_repr(c.value);
    } else {
      EXPECT_EQ(got, std::nullopt) << "spec \"" << c.spec << "\" value " << value_repr(c.value);
    }
  }
}

TEST(FormatSpec, FillAndAlign) {
  const SpecCase cases[] = {
      {">6", std::int64_t{42}, "    42"},       {"<6", std::int64_t{42}, "42    "},
      {"^6", std::int64_t{42}, "  42  "},       {"^7", std::int64_t{42}, "  42   "},
      {"=6", std::int64_t{-42}, "-   42"},      {"*^7", std::int64_t{42}, "**42***"},
      {"ก>5", std::int64_t{42}, "กกก42"},       {">5", std::string("ab"), "   ab"},
      {"^5", std::string("ab"), " ab  "},       {"5", std::string("ab"), "ab   "},
      {">8", std::string("สมชาย"), "   สมชาย"}, {"-^9", std::string("สมชาย"), "--สมชาย--"},
      {"=5", std::string("ab"), FAILS},         {"x<8", 1.5, "1.5xxxxx"},
      {"_>8", Decimal{"1.50"}, "____1.50"},
  };
  check(cases);
}

TEST(FormatSpec, Sign) {
  const SpecCase cases[] = {
      {"+", std::int64_t{5}, "+5"},
      {"+", std::int64_t{-5}, "-5"},
      {" ", std::int64_t{5}, " 5"},
      {" ", std::int64_t{-5}, "-5"},
      {"-", std::int64_t{5}, "5"},
      {"+", 1.5, "+1.5"},
      {"+", -0.0, "-0"},  // no type: the plain text
      {"+", Decimal{"2.5"}, "+2.5"},
      {" ", Decimal{"-2.5"}, "-2.5"},
      {"+", std::string("a"), FAILS},
      {" ", std::string("a"), FAILS},
      {"+08", std::int64_t{5}, "+0000005"},
      {"=+8", std::int64_t{-5}, "-      5"},
  };
  check(cases);
}

TEST(FormatSpec, NegativeZero) {
  const SpecCase cases[] = {
      {"z.1f", -0.0, "0.0"},           {"z.2f", -0.001, "0.00"},
      {".2f", -0.001, "-0.00"},        {"z.2f", Decimal{"-0.001"}, "0.00"},
      {"z", Decimal{"-0.00"}, "0.00"}, {"z.1f", -1.5, "-1.5"},
      {"z", std::int64_t{-1}, FAILS},  {"z.1f", std::int64_t{-1}, "-1.0"},
      {"z", std::string("a"), FAILS},
  };
  check(cases);
}

TEST(FormatSpec, AlternateForm) {
  const SpecCase cases[] = {
      {"#x", std::int64_t{255}, "0xff"},
      {"#X", std::int64_t{255}, "0XFF"},
      {"#b", std::int64_t{5}, "0b101"},
      {"#o", std::int64_t{8}, "0o10"},
      {"#x", std::int64_t{-255}, "-0xff"},
      {"#010x", std::int64_t{255}, "0x000000ff"},
      {"#.0f", 3.0, "3."},
      {"#g", 3.0, "3.00000"},
      {"g", 3.0, "3"},
      {"#.3g", 1e+20, "1.00e+20"},
      {"#.0f", Decimal{"3"}, "3."},  // python3.11 refuses "#" on decimals; _pydecimal accepts it
      {"#", Decimal{"3.0"}, "3.0"},
      {"#d", std::int64_t{5}, "5"},
      {"#", std::string("a"), FAILS},
      {"#c", std::int64_t{65}, FAILS},
  };
  check(cases);
}

TEST(FormatSpec, ZeroPadding) {
  const SpecCase cases[] = {
      {"05", std::int64_t{42}, "00042"},
      {"05", std::int64_t{-42}, "-0042"},
      {"08.2f", -1.5, "-0001.50"},
      {"08.2f", Decimal{"-1.5"}, "-0001.50"},
      {"05", std::string("ab"), "ab000"},
      {"<05", std::int64_t{42}, "42000"},
      {"^07", std::int64_t{42}, "0042000"},
      {"09,", std::int64_t{1234}, "0,001,234"},
      {"08,", std::int64_t{1234}, "0,001,234"},
      {"0=10,", std::int64_t{1234}, "00,001,234"},
      {"010,.1f", Decimal{"1234.5"}, "0,001,234.5"},
      {"010,.1f", 1234.5, "0,001,234.5"},
      {"#010_x", std::int64_t{255}, "0x000_00ff"},
      {"08", INF, "00000inf"},
      {"<05", Decimal{"1.5"}, FAILS},
  };
  check(cases);
}

TEST(FormatSpec, Width) {
  const SpecCase cases[] = {
      {"3", std::int64_t{123456}, "123456"},
      {"8", std::string("สวัสดี"), "สวัสดี  "},
      {"3", std::string("😀"), "😀  "},
      {"10", std::int64_t{5}, "         5"},
      {"6", 0.5, "   0.5"},
      {"0", std::string("x"), "x"},
      {"๓", std::int64_t{5}, "  5"},
  };
  check(cases);
}

TEST(FormatSpec, Grouping) {
  const SpecCase cases[] = {
      {",", std::int64_t{1234567}, "1,234,567"},
      {"_", std::int64_t{1234567}, "1_234_567"},
      {",", std::int64_t{-1234567}, "-1,234,567"},
      {",", std::int64_t{123}, "123"},
      {"_b", std::int64_t{1234}, "100_1101_0010"},
      {"_x", std::int64_t{11259375}, "ab_cdef"},
      {",x", std::int64_t{1234}, FAILS},
      {",b", std::int64_t{1234}, FAILS},
      {",", std::uint64_t{18446744073709551615u}, "18,446,744,073,709,551,615"},
      {",.2f", 1234567.891, "1,234,567.89"},
      {"_", 1234567.891, "1_234_567.891"},
      {",", 1e+20, "1e+20"},
      {",", Decimal{"1234567.891"}, "1,234,567.891"},
      {",.2f", Decimal{"1234567.891"}, "1,234,567.89"},
      {",f", Decimal{"-1234567"}, "-1,234,567"},
      {",n", std::int64_t{1234}, FAILS},
      {",_", std::int64_t{1234}, FAILS},
      {"_,", std::int64_t{1234}, FAILS},
      {",", std::string("1234"), FAILS},
      {",e", 1234.5, "1.234500e+03"},
      {",%", 1234.5, "123,450.000000%"},
  };
  check(cases);
}

TEST(FormatSpec, Precision) {
  const SpecCase cases[] = {
      {".2", std::string("สมชาย"), "สม"},
      {".0", std::string("abc"), ""},
      {"5.1", std::string("abc"), "a    "},
      {".2f", 3.14159, "3.14"},
      {".3", 3.14159, "3.14"},
      {".2", 1234.5, "1.2e+03"},
      {".2f", 0.125, "0.12"},
      {".2f", 0.375, "0.38"},
      {".2f", 2.675, "2.67"},
      {".2f", Decimal{"2.675"}, "2.68"},
      {".2f", Decimal{"2.665"}, "2.66"},
      {".0f", Decimal{"2.5"}, "2"},
      {".0f", Decimal{"3.5"}, "4"},
      {".2", Decimal{"1234.5"}, "1.2E+3"},
      {".2f", Decimal{"99.995"}, "100.00"},
      {".2", std::int64_t{5}, FAILS},
      {".2f", std::int64_t{5}, "5.00"},
      {".0", 1.0, "1e+00"},
      {".5", 123.0, "123.0"},
  };
  check(cases);
}

TEST(FormatSpec, WholeNumberTypes) {
  const SpecCase cases[] = {
      {"c", std::int64_t{65}, "A"},
      {"c", std::int64_t{3585}, "ก"},
      {"c", std::int64_t{-1}, FAILS},
      {"c", std::int64_t{1114112}, FAILS},
      {"+c", std::int64_t{65}, FAILS},
      {"b", std::int64_t{10}, "1010"},
      {"o", std::int64_t{10}, "12"},
      {"x", std::int64_t{255}, "ff"},
      {"X", std::int64_t{255}, "FF"},
      {"n", std::int64_t{1234}, "1234"},
      {"d", std::int64_t{1234}, "1234"},
      {"e", std::int64_t{1234}, "1.234000e+03"},
      {".2f", std::int64_t{1234}, "1234.00"},
      {"%", std::int64_t{1234}, "123400.000000%"},
      {"g", std::int64_t{1234}, "1234"},
      {"s", std::int64_t{1234}, FAILS},
      {"x", std::int64_t{-9223372036854775807}, "-7fffffffffffffff"},
      {"x", std::uint64_t{18446744073709551615u}, "ffffffffffffffff"},
      {"e", std::uint64_t{18446744073709551615u}, "1.844674e+19"},
      {"?", std::int64_t{1}, FAILS},
  };
  check(cases);
}

TEST(FormatSpec, FloatingTypes) {
  const SpecCase cases[] = {
      {"e", 1234.5678, "1.234568e+03"},
      {"E", 1234.5678, "1.234568E+03"},
      {".2e", 1234.5678, "1.23e+03"},
      {"f", 1234.5678, "1234.567800"},
      {"F", 1e+16, "10000000000000000.000000"},
      {"F", INF, "INF"},
      {"f", NAN_VALUE, "nan"},
      {"g", 1234.5678, "1234.57"},
      {"g", 1234567.0, "1.23457e+06"},
      {"g", 1.234e-05, "1.234e-05"},
      {"G", 1.234e-05, "1.234E-05"},
      {"n", 1234.5678, "1234.57"},
      {"%", 0.25, "25.000000%"},
      {".1%", 0.25, "25.0%"},
      {"", 1e-07, "1e-07"},
      {">8", 1.5, "     1.5"},
      {">8", 1e+16, "   1e+16"},
      {".3g", 123.0, "123"},
      {".20f", 0.1, "0.10000000000000000555"},
      {".3e", 5e-324, "4.941e-324"},
      {"d", 1.5, FAILS},
      {"x", 1.5, FAILS},
      {"s", 1.5, FAILS},
  };
  check(cases);
}

TEST(FormatSpec, DecimalTypes) {
  const SpecCase cases[] = {
      {"e", Decimal{"1234.5678"}, "1.2345678e+3"},
      {"E", Decimal{"1234.5678"}, "1.2345678E+3"},
      {".2e", Decimal{"1234.5678"}, "1.23e+3"},
      {"f", Decimal{"1234.5678"}, "1234.5678"},
      {".2f", Decimal{"1234.5678"}, "1234.57"},
      {"g", Decimal{"1234.5678"}, "1234.5678"},
      {"g", Decimal{"1.500"}, "1.500"},
      {".2g", Decimal{"1.500"}, "1.5"},
      {".2g", Decimal{"1234.5678"}, "1.2e+3"},
      {"n", Decimal{"1234.5678"}, "1234.5678"},
      {"%", Decimal{"0.25"}, "25%"},
      {".1%", Decimal{"0.25"}, "25.0%"},
      {"%", Decimal{"0"}, "0%"},
      {"e", Decimal{"0.00"}, "0e-2"},
      {".1e", Decimal{"100"}, "1.0e+2"},
      {".0e", Decimal{"5"}, "5e+0"},
      {".2", Decimal{"1234.5"}, "1.2E+3"},
      {">10", Decimal{"1234.5"}, "    1234.5"},
      {"=+12", Decimal{"-1234.50"}, "-    1234.50"},
      {"d", Decimal{"1.5"}, FAILS},
      {"s", Decimal{"1.5"}, FAILS},
      {",.3f", Decimal{"12345678901234567890123456789.123456789"},
       "12,345,678,901,234,567,890,123,456,789.123"},
  };
  check(cases);
}

TEST(FormatSpec, DecimalsAreFormattedFromTheirDigits) {
  // Our choices beyond python3.11's decimal module: "_" groups like ",", and a spec without type
  // and precision keeps the server's digits (python would write 1E-7).
  const SpecCase cases[] = {
      {"_", Decimal{"1234567.891"}, "1_234_567.891"},
      {"_.2f", Decimal{"-1234567.895"}, "-1_234_567.90"},
      {">12", Decimal{"0.00000010"}, "  0.00000010"},
      {",", Decimal{"1234567.50"}, "1,234,567.50"},
      {".2f", Decimal{"not a number"}, FAILS},
      {"", Decimal{"12.340"}, "12.340"},
  };
  check(cases);
}

TEST(FormatSpec, SpecSyntaxErrors) {
  const SpecCase cases[] = {
      {".", std::int64_t{1}, FAILS},
      {"5.", 1.5, FAILS},
      {"ff", 1.5, FAILS},
      {",_", std::int64_t{1}, FAILS},
      {"_,", std::int64_t{1}, FAILS},
      {"<<<", std::string("a"), FAILS},
      {"+-5", std::int64_t{1}, FAILS},
      {"5+", std::int64_t{1}, FAILS},
      {"#z", 1.5, FAILS},
      {"z#.1f", -0.0, "0.0"},
      {"0,5", std::int64_t{1}, FAILS},
  };
  check(cases);
}

TEST(FormatSpec, HugeWidthOrPrecisionFailsTheRowWithoutExhaustingMemory) {
  // The line is drawn at 10000: far beyond a Telegram message, yet cheap to produce.
  const SpecCase cases[] = {
      {">2000000000", std::string("name"), FAILS},
      {".999999999f", 2.5, FAILS},
      {".999999999f", Decimal{"2.5"}, FAILS},
      {".999999999", std::string("name"), FAILS},
      {"99999999999999999999999999", std::int64_t{1}, FAILS},
      {">10001", std::string("x"), FAILS},
      {"%10001Y", Date{2024, 1, 1}, FAILS},
      {"%99999999999999999999d", Date{2024, 1, 1}, FAILS},
  };
  check(cases);
  EXPECT_EQ(fill_spec(">10000", std::string("x"))->size(), 10000u);
  EXPECT_EQ(fill_spec(".10000f", 1.0)->size(), 10002u);
}

}  // namespace
}  // namespace varnock::jobs
