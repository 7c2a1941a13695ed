// The value axis' round steps and the numbers written on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart/value_axis.h"

namespace varnock::chart {
namespace {

// Checks exact axes for chosen ranges first, then general rules over a grid of lows and spans.
TEST(ValueAxisTest, CoversTheRangeWithRoundStepsAndZeroOnATick) {
  struct Case {
    double low, high;
    double axis_low, axis_high, step;
    int decimals;
  };
  // For 0 to 1245 a step of 500 gives the ticks 0, 500, 1000 and 1500. Ranges without extent are
  // widened: 0 to 0 becomes 0 to 1, and 5 to 5 becomes 2 to 8. The decimals follow the step, so a
  // step of 0.2 needs one.
  const Case cases[] = {
      {0, 1245, 0, 1500, 500, 0},
      {0, 100, 0, 100, 20, 0},
      {-35, 80, -50, 100, 50, 0},
      {-120, -3, -150, 0, 50, 0},
      {0, 0.37, 0, 0.4, 0.1, 1},
      {0, 0, 0, 1, 0.2, 1},
      {0, 7, 0, 8, 2, 0},
      {5, 5, 2, 8, 1, 0},
      {12.5, 13.1, 12.4, 13.2, 0.2, 1},
      {0, 2'500'000'000, 0, 2'500'000'000, 500'000'000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
    const ValueAxis axis = make_value_axis(c.low, c.high);
    EXPECT_NEAR(axis.low, c.axis_low, 1e-9);
    EXPECT_NEAR(axis.high, c.axis_high, 1e-9);
    EXPECT_NEAR(axis.step, c.step, 1e-9);
    EXPECT_EQ(axis.decimals, c.decimals);
  }
  // Whatever the range: a step of 1, 2 or 5 times a power of ten, 3 to 11 ticks, the range
  // inside, and zero on a tick whenever the range holds it.
  for (double low : {-987654.0, -250.0, -1.0, 0.0, 0.001, 3.0, 1e6}) {
    for (double span : {0.004, 0.9, 1.0, 17.0, 333.0, 12345.0, 9.9e9}) {
      const double high = low + span;
      SCOPED_TRACE(testing::Message() << low << ".." << high);
      const ValueAxis axis = make_value_axis(low, high);
      // Dividing by the power of ten at or below the step leaves its leading factor. Rounding in
      // log10 can land one power too low and give 10 instead of 1, which is why 10 is accepted
      // below.
      const double mantissa = axis.step / std::pow(10.0, std::floor(std::log10(axis.step)));
      EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                  std::fabs(mantissa - 5) < 1e-9 || std::fabs(mantissa - 10) < 1e-9)
          << axis.step;
      const auto ticks = axis.ticks();
      EXPECT_GE(ticks.size(), 3u);
      EXPECT_LE(ticks.size(), 11u);
      EXPECT_LE(axis.low, low);
      EXPECT_GE(axis.high, high);
      if (low <= 0 && high >= 0) {
        // The search compares exactly, so a tick that is merely close to zero fails.
        EXPECT_NE(std::find(ticks.begin(), ticks.end(), 0.0), ticks.end());
      }
    }
  }
}

TEST(ValueAxisTest, NumbersHaveThousandsSeparatorsAndNoNegativeZero) {
  struct Case {
    double value;
    int decimals;
    bool trim;
    const char* text;
  };
  // Trimming drops trailing zeros, so 2.5 at two decimals is "2.5" and 3 is "3". A negative value
  // that rounds to zero loses its sign, 1.5e18 is written with an exponent, and NaN becomes a
  // dash.
  const Case cases[] = {
      {0, 0, false, "0"},
      {999, 0, false, "999"},
      {1000, 0, false, "1,000"},
      {1234567, 0, false, "1,234,567"},
      {-1234.5, 1, false, "-1,234.5"},
      {-0.001, 2, false, "0.00"},
      {-0.4, 0, false, "0"},
      {2.5, 2, true, "2.5"},
      {3, 2, true, "3"},
      {-45.678, 2, true, "-45.68"},
      {123456789012.0, 0, false, "123,456,789,012"},
      {1.5e18, 0, false, "1.5e+18"},
      {NAN, 0, false, "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number(c.value, c.decimals, c.trim), c.text) << c.value;
  }
}

}  // namespace
}  // namespace varnock::chart
