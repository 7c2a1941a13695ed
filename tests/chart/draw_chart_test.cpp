// Charts drawn, decoded from their PNG and measured: bar heights, gaps, order, labels' room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chart/chart.h"
#include "chart/palette.h"
#include "tests/chart/png_reader.h"

namespace varnock::chart {
namespace {

using readback::Picture;
namespace fs = std::filesystem;

// VARNOCK_BINARY_DIR has to be a string literal, because the folder is joined to it by literal
// concatenation.
const fs::path FONTS = VARNOCK_BINARY_DIR "/fonts";
const ChartTexts TEXTS{"ผู้ป่วยนอกรายคลินิก", "18 ธ.ค. 2569"};
// Below the title, subtitle and legend: only the plot and its labels.
constexpr int PLOT_FROM_ROW = 130;

// A failure is recorded without stopping, so callers check the returned optional with ASSERT_TRUE
// before they read it.
std::optional<Picture> draw(ChartKind kind, const ChartData& data) {
  const ChartPicture picture = draw_chart(kind, data, TEXTS, FONTS);
  EXPECT_EQ(picture.failure, "");
  return readback::decode_png(picture.png);
}

// An empty optional stands for a NULL value. total_rows equals the number of labels, so the data
// itself never claims that rows were left out.
ChartData one_series(std::vector<std::optional<double>> values) {
  ChartData data;
  for (std::size_t i = 0; i < values.size(); ++i) {
    data.labels.push_back("คลินิก " + std::to_string(i + 1));
  }
  data.series.push_back({"ราย", std::move(values)});
  data.total_rows = data.labels.size();
  return data;
}

// A bar: whole pixels [x0, x1) × [top, bottom) of exactly one colour.
struct Bar {
  // The right and bottom edges lie one past the last pixel: rows 100 to 139 give top 100, bottom
  // 140 and height 40.
  int x0, x1, top, bottom;
  int height() const { return bottom - top; }
  double centre() const { return (x0 + x1) / 2.0; }
};

// Neighbouring columns that hold the colour become one bar, so two bars that touch would be
// counted as one. The match is exact, which leaves blended edge pixels out. Top and bottom come
// from a bar's first column; later columns only widen it.
std::vector<Bar> bars_of(const Picture& picture, Colour colour) {
  std::vector<Bar> bars;
  bool inside = false;
  for (int x = 0; x <= picture.width; ++x) {
    int top = -1;
    int bottom = -1;
    for (int y = PLOT_FROM_ROW; x < picture.width && y < picture.height; ++y) {
      if (picture.at(x, y) == colour) {
        if (top < 0) top = y;
        bottom = y + 1;
      }
    }
    // The new bar starts with no width and the next line gives it its first column. Columns 50 to
    // 59 end as x0 50 and x1 60.
    if (top >= 0 && !inside) bars.push_back({x, x, top, bottom});
    if (top >= 0) bars.back().x1 = x + 1;
    inside = top >= 0;
  }
  return bars;
}

// Heights against values: one scale for all, each bar within a pixel of it.
void expect_proportional(const std::vector<Bar>& bars, const std::vector<double>& values) {
  // Ends only this function when the counts differ, so a caller that indexes the bars afterwards
  // needs its own check. At least one value must be other than zero, or the scale below divides by
  // zero.
  ASSERT_EQ(bars.size(), values.size());
  double hv = 0;
  double vv = 0;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    hv += bars[i].height() * std::fabs(values[i]);
    vv += values[i] * values[i];
  }
  // The least-squares scale through zero. Heights 12 and 34 for values 120 and 340 give (1440 +
  // 11560) / (14400 + 115600) = 0.1 pixel per unit.
  const double scale = hv / vv;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_NEAR(bars[i].height(), scale * std::fabs(values[i]), 1.0) << "bar " << i;
  }
}

// All three channels must be low, so a strong colour such as (200, 30, 30) does not count as ink.
bool dark(Colour c) {
  return c.r < 150 && c.g < 150 && c.b < 150;
}

// The rectangle excludes x1 and y1 and is clipped to the picture, so callers may pass computed
// corners that fall outside it. An empty rectangle counts 0.
int dark_pixels(const Picture& picture, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x) {
      count += dark(picture.at(x, y)) ? 1 : 0;
    }
  }
  return count;
}

TEST(DrawChartTest, PictureIsAPngOfTheAgreedSizeOnWhite) {
  const ChartPicture picture = draw_chart(ChartKind::bar, one_series({12, 40, 7}), TEXTS, FONTS);
  ASSERT_EQ(picture.failure, "");
  // The eight bytes that open every PNG file.
  ASSERT_EQ(picture.png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_LT(picture.png.size(), 1'000'000u);  // Telegram takes photos up to 10 MB
  const auto decoded = readback::decode_png(picture.png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, CHART_WIDTH);
  EXPECT_EQ(decoded->height, CHART_HEIGHT);
  // The four corners must be plain background: nothing drawn reaches them.
  for (auto [x, y] : {std::pair{0, 0},
                      {CHART_WIDTH - 1, 0},
                      {0, CHART_HEIGHT - 1},
                      {CHART_WIDTH - 1, CHART_HEIGHT - 1}}) {
    EXPECT_EQ(decoded->at(x, y), BACKGROUND);
  }
  EXPECT_GT(dark_pixels(*decoded, 0, 0, CHART_WIDTH, 60), 200) << "no title";
}

TEST(DrawChartTest, BarHeightsAreProportionalFromZeroInRowOrder) {
  // The small 75 beside 1000 shows up an axis that does not start at zero. At 0.4 pixel per unit
  // they stand 400 and 30 high; an axis from 50 would make them 380 and 10, which no single scale
  // fits.
  const std::vector<double> values = {120, 340, 560, 1000, 75, 999};
  const auto picture = draw(ChartKind::bar, one_series({120, 340, 560, 1000, 75, 999}));
  ASSERT_TRUE(picture);
  const std::vector<Bar> bars = bars_of(*picture, SERIES_COLOURS[0]);
  expect_proportional(bars, values);
  // bars_of lists bars from left to right, so the match by index above is what proves the row
  // order. Here x1 is already one past the bar, and a strictly greater x0 means at least one free
  // column between neighbours.
  for (std::size_t i = 1; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i].bottom, bars[0].bottom) << "every bar stands on the zero line";
    EXPECT_GT(bars[i].x0, bars[i - 1].x1) << "rows left to right";
  }
}

TEST(DrawChartTest, NegativeBarsHangBelowTheZeroLine) {
  const std::vector<double> values = {30, -15, 45, -45};
  const auto picture = draw(ChartKind::bar, one_series({30, -15, 45, -45}));
  ASSERT_TRUE(picture);
  const std::vector<Bar> bars = bars_of(*picture, SERIES_COLOURS[0]);
  expect_proportional(bars, values);
  ASSERT_EQ(bars.size(), 4u);
  // The first value is positive, so its bar's bottom edge is the zero line. As bottom is
  // exclusive, a hanging bar whose top equals it starts on the very next row, with no overlap and
  // no gap.
  const int zero = bars[0].bottom;
  EXPECT_EQ(bars[1].top, zero);
  EXPECT_EQ(bars[2].bottom, zero);
  EXPECT_EQ(bars[3].top, zero);
}

TEST(DrawChartTest, ZeroIsWrittenButNullLeavesAGap) {
  const auto picture = draw(ChartKind::bar, one_series({10, 0, std::nullopt, 20}));
  ASSERT_TRUE(picture);
  const std::vector<Bar> bars = bars_of(*picture, SERIES_COLOURS[0]);
  ASSERT_EQ(bars.size(), 2u);
  // The two visible bars stand in places 0 and 3, three places apart. Centres at 200 and 800 give
  // a place of 200, so the zero is looked for around 400 and the NULL around 600.
  const double place = (bars[1].centre() - bars[0].centre()) / 3;
  EXPECT_NEAR(bars[0].height() * 2, bars[1].height(), 1.0);
  const int base = bars[0].bottom;
  // Looks a third of a place to either side, so a neighbour's text stays out, and stops short of
  // the base so that the zero line is not taken for a written value.
  const auto ink_above = [&](int slot) {
    const double centre = bars[0].centre() + place * slot;
    return dark_pixels(*picture, static_cast<int>(centre - place / 3), base - 30,
                       static_cast<int>(centre + place / 3), base - 2);
  };
  EXPECT_GT(ink_above(1), 10) << "the zero's value written";
  EXPECT_EQ(ink_above(2), 0) << "nothing for NULL";
}

TEST(DrawChartTest, OneRowAndAllEqualRowsStillFillThePlot) {
  // Data without any spread: a single row, equal rows, and zeros only, where even the largest
  // value gives no height to scale by.
  for (const ChartData& data : {one_series({42}), one_series({7, 7, 7, 7}), one_series({0, 0})}) {
    const auto picture = draw(ChartKind::bar, data);
    ASSERT_TRUE(picture);
    const std::vector<Bar> bars = bars_of(*picture, SERIES_COLOURS[0]);
    // Bars of value zero have no height, so there are no pixels of the series colour to find.
    if (*data.series[0].values[0] == 0) {
      EXPECT_TRUE(bars.empty());
      continue;
    }
    ASSERT_EQ(bars.size(), data.labels.size());
    for (const Bar& bar : bars) {
      EXPECT_EQ(bar.height(), bars[0].height());
      // Equal values must still use the plot's height, not shrink to slivers.
      EXPECT_GT(bar.height(), 200);
    }
  }
}

TEST(DrawChartTest, AtMostSixtyBarsAndANoteWhenThereWereMore) {
  // `kept` is how many rows the data holds, `total` how many it says there were.
  const auto data_of = [](std::size_t kept, std::size_t total) {
    ChartData data;
    data.series.push_back({"ราย", {}});
    for (std::size_t i = 0; i < kept; ++i) {
      data.labels.push_back("แผนก " + std::to_string(i + 1));
      // Values run from 1 to 13 and never reach zero, so every drawn row leaves a bar that can be
      // counted.
      data.series[0].values.push_back(static_cast<double>(i % 13 + 1));
    }
    data.total_rows = total;
    return data;
  };
  struct Case {
    std::size_t kept, total;
    bool note;
  };
  // With 350 rows present the drawing has to cut them itself. With 60 present out of 350 the cut
  // was made earlier, and only total_rows shows that a note is due.
  for (const Case& c : {Case{60, 60, false}, Case{350, 350, true}, Case{60, 350, true}}) {
    SCOPED_TRACE(testing::Message() << c.kept << " of " << c.total);
    const auto picture = draw(ChartKind::bar, data_of(c.kept, c.total));
    ASSERT_TRUE(picture);
    // The count also proves that bars stay apart at the full number, since touching ones would
    // merge in bars_of.
    EXPECT_EQ(bars_of(*picture, SERIES_COLOURS[0]).size(), MAX_BARS);
    // "แสดง 60 จาก 350 แถว" on the subtitle's line, at the right.
    EXPECT_EQ(dark_pixels(*picture, 900, 62, CHART_WIDTH - 30, 92) > 20, c.note);
  }
}

TEST(DrawChartTest, LongThaiLabelsStayInsideThePicture) {
  // Few wide places (labels at 45°), many narrow ones (upright), and small values, whose narrow
  // tick labels leave the first label little room on its left.
  for (std::size_t count : {8u, 30u, 60u}) {
    SCOPED_TRACE(count);
    std::vector<std::optional<double>> values;
    std::vector<double> expected;
    for (std::size_t i = 0; i < count; ++i) {
      // Values repeat from 1 to 9, so each place has a visible bar and the tick labels stay short.
      values.emplace_back(static_cast<double>(i % 9 + 1));
      expected.push_back(static_cast<double>(i % 9 + 1));
    }
    ChartData data = one_series(values);
    for (std::string& label : data.labels) {
      // The long text goes in front of the numbered label, which makes every label far wider than
      // its place.
      label = "ผู้ป่วยนอกแผนกอายุรกรรมที่มารับบริการซ้ำภายในเจ็ดวัน " + label;
    }
    const auto picture = draw(ChartKind::bar, data);
    ASSERT_TRUE(picture);
    const std::vector<Bar> bars = bars_of(*picture, SERIES_COLOURS[0]);
    expect_proportional(bars, expected);
    ASSERT_FALSE(bars.empty());
    const int base = bars[0].bottom;
    // Starts a little below the bars, so that the axis line does not pass for label text.
    EXPECT_GT(dark_pixels(*picture, 0, base + 4, CHART_WIDTH, CHART_HEIGHT), 500) << "no labels";
    // A label cut off by the picture's edge would leave ink in its outermost pixels, so four rows
    // at the bottom and four columns at the left must be free of it.
    EXPECT_EQ(dark_pixels(*picture, 0, CHART_HEIGHT - 4, CHART_WIDTH, CHART_HEIGHT), 0);
    EXPECT_EQ(dark_pixels(*picture, 0, base + 4, 4, CHART_HEIGHT), 0);
  }
}

TEST(DrawChartTest, SixSeriesEachInItsColourWithALegend) {
  ChartData data;
  data.labels = {"ม.ค.", "ก.พ.", "มี.ค."};
  // One series more than there are colours. If the seventh were drawn in a colour used again, that
  // colour would show six bars where three are expected.
  for (std::size_t s = 0; s < 7; ++s) {
    data.series.push_back({"ชุด " + std::to_string(s + 1), {}});
    for (std::size_t r = 0; r < 3; ++r) {
      // Series start at 10, 13, 16 and so on, up to 25 for the sixth, so first bars that rise in
      // colour order show that each series got its own colour.
      data.series[s].values.push_back(static_cast<double>(10 + s * 3 + r));
    }
  }
  data.total_rows = 3;
  const auto picture = draw(ChartKind::bar, data);
  ASSERT_TRUE(picture);
  std::vector<double> heights;
  for (std::size_t s = 0; s < SERIES_COLOURS.size(); ++s) {
    SCOPED_TRACE(s);
    const std::vector<Bar> bars = bars_of(*picture, SERIES_COLOURS[s]);
    ASSERT_EQ(bars.size(), 3u);
    heights.push_back(bars[0].height());
    bool swatch = false;
    // The legend lies in the rows above PLOT_FROM_ROW. That is also why bars_of, which starts at
    // that row, does not count its swatches as bars.
    for (int y = 95; y < PLOT_FROM_ROW && !swatch; ++y) {
      for (int x = 0; x < CHART_WIDTH && !swatch; ++x)
        swatch = picture->at(x, y) == SERIES_COLOURS[s];
    }
    EXPECT_TRUE(swatch) << "no legend entry";
  }
  EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
}

// Columns where a line of a colour shows (anti-aliased: near the colour), and the mean row it
// shows at in each.
std::vector<std::pair<int, double>> trace(const Picture& picture, Colour colour) {
  // Adds up the differences of the three channels, which lets through pixels blended a little with
  // the background.
  const auto near = [&](Colour c) {
    return std::abs(c.r - colour.r) + std::abs(c.g - colour.g) + std::abs(c.b - colour.b) < 90;
  };
  std::vector<std::pair<int, double>> columns;
  for (int x = 0; x < picture.width; ++x) {
    double sum = 0;
    int count = 0;
    for (int y = PLOT_FROM_ROW; y < picture.height; ++y) {
      if (near(picture.at(x, y))) {
        sum += y;
        ++count;
      }
    }
    // A steep piece covers many rows in one column, and their mean stands for it: rows 200 to 204
    // give 202. Columns without the colour are left out, so a break shows as a jump in x.
    if (count > 0) columns.emplace_back(x, sum / count);
  }
  return columns;
}

TEST(DrawChartTest, LinePointsRunInRowOrder) {
  std::vector<std::optional<double>> values;
  // Squares rise at every step, so a point drawn out of row order would turn the line back down.
  for (int i = 0; i < 30; ++i) values.emplace_back(i * i);
  const auto picture = draw(ChartKind::line, one_series(values));
  ASSERT_TRUE(picture);
  const auto columns = trace(*picture, SERIES_COLOURS[0]);
  ASSERT_GT(columns.size(), 800u);
  for (std::size_t i = 1; i < columns.size(); ++i) {
    // Rows are counted from the top, so rising values mean falling row numbers. One pixel of slack
    // allows for the blended edges in the mean.
    EXPECT_LE(columns[i].second, columns[i - 1].second + 1.0) << "at x " << columns[i].first;
  }
  EXPECT_GT(columns.front().second - columns.back().second, 300);
}

TEST(DrawChartTest, NullBreaksTheLine) {
  const auto longest_gap = [](const std::vector<std::pair<int, double>>& columns) {
    int gap = 0;
    for (std::size_t i = 1; i < columns.size(); ++i) {
      // Counts the columns missing between two entries: x 100 followed by 105 gives 4.
      gap = std::max(gap, columns[i].first - columns[i - 1].first - 1);
    }
    return gap;
  };
  const auto whole = draw(ChartKind::line, one_series({5, 6, 5, 6, 5}));
  const auto broken = draw(ChartKind::line, one_series({5, 6, std::nullopt, 6, 5}));
  ASSERT_TRUE(whole && broken);
  const auto columns = trace(*broken, SERIES_COLOURS[0]);
  ASSERT_FALSE(columns.empty());
  // Five rows span four steps, and the first and last are present in the broken line too.
  const double spacing = (columns.back().first - columns.front().first) / 4.0;
  EXPECT_EQ(longest_gap(trace(*whole, SERIES_COLOURS[0])), 0);
  // A NULL in the middle takes away the piece on each side of it, nearly two steps. With steps of
  // 200 pixels the gap comes near 400 and must exceed 300; the missing part is what the line's
  // thickness and ends cover.
  EXPECT_GT(longest_gap(columns), spacing * 1.5);
}

TEST(DrawChartTest, LongLineDrawsEveryRow) {
  std::vector<std::optional<double>> values;
  // A wave between 600 and 1400 over 2000 rows, a little more than six full turns.
  for (int i = 0; i < 2000; ++i) values.emplace_back(1000 + 400 * std::sin(i / 50.0));
  const auto picture = draw(ChartKind::line, one_series(values));
  ASSERT_TRUE(picture);
  const auto columns = trace(*picture, SERIES_COLOURS[0]);
  ASSERT_GT(columns.size(), 1000u);
  // Holds only when no column between the ends is missing: columns 100 to 1299 must be 1200
  // entries.
  EXPECT_EQ(columns.back().first - columns.front().first + 1, static_cast<int>(columns.size()));
}

TEST(DrawChartTest, WhatCannotBeDrawnIsSaidInThaiAndNothingIsWritten) {
  ChartData all_null = one_series({std::nullopt, std::nullopt});
  ChartData no_series = one_series({1});
  // The label and the row count stay, so only the series are missing.
  no_series.series.clear();
  ChartData no_rows;
  no_rows.series.push_back({"ราย", {}});
  struct Case {
    ChartKind kind;
    const ChartData* data;
    fs::path fonts;
  };
  const ChartData fine = one_series({1, 2});
  const Case cases[] = {
      {ChartKind::bar, &no_rows, FONTS},   {ChartKind::line, &no_rows, FONTS},
      {ChartKind::bar, &no_series, FONTS}, {ChartKind::line, &all_null, FONTS},
      {ChartKind::none, &fine, FONTS},     {ChartKind::bar, &fine, FONTS / "no-such-folder"},
  };
  // Compared before and after the drawing, for the fonts folder and the working folder, so a file
  // left behind in either is noticed.
  const auto listing = [](const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path());
    return names;
  };
  const auto fonts_before = listing(FONTS);
  const auto here_before = listing(fs::current_path());
  for (const Case& c : cases) {
    const ChartPicture picture = draw_chart(c.kind, *c.data, TEXTS, c.fonts);
    EXPECT_TRUE(picture.png.empty());
    // These two bytes begin the UTF-8 form of the Thai consonants, so finding them shows that the
    // message has Thai text in it.
    EXPECT_NE(picture.failure.find("\xE0\xB8"), std::string::npos) << picture.failure;
  }
  EXPECT_EQ(listing(FONTS), fonts_before);
  EXPECT_EQ(listing(fs::current_path()), here_before);
}

TEST(DrawChartTest, ExtremeValuesAndUnrulyLabelsStillDraw) {
  const double huge = std::numeric_limits<double>::max();
  // Each row strains the scale in its own way: a span that overflows a double (max minus -max is
  // infinity), values below the normal range, infinity and NaN, negatives only, and a number too
  // long for an ordinary tick label. The test asks only for a picture of the right width.
  const std::vector<std::vector<std::optional<double>>> cases = {
      {huge, -huge, 1},
      {1e-320, 2e-320},
      {std::numeric_limits<double>::infinity(), 5, std::nan("")},
      {-3, -1, -2},
      {123456789012345.0, 1},
  };
  for (const auto& values : cases) {
    for (ChartKind kind : {ChartKind::bar, ChartKind::line}) {
      ChartData data = one_series(values);
      // A line break and a tab inside a label must not stop the drawing.
      data.labels[0] = "บรรทัด\nที่สอง\tแท็บ";
      const auto picture = draw(kind, data);
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width, CHART_WIDTH);
    }
  }
}

// A Thai user's folders have Thai names: the faces are read through the wide-character file API
// on Windows, never through the ANSI code page.
TEST(DrawChartTest, FacesAreReadFromAFolderWithAThaiName) {
  // The name is built from UTF-8 text, so the path does not depend on the system's code page. The
  // random number keeps runs at the same time out of each other's folder, and its digits are
  // ASCII, which makes the cast to char8_t sound.
  const fs::path folder =
      fs::temp_directory_path() /
      (u8"ฟอนต์ของสมชาย-" + std::u8string(reinterpret_cast<const char8_t*>(
                               std::to_string(std::random_device{}()).c_str())));
  fs::create_directories(folder);
  for (const char* name : {"NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf"}) {
    fs::copy_file(FONTS / name, folder / name);
  }
  const ChartPicture picture = draw_chart(ChartKind::bar, one_series({3, 4}), TEXTS, folder);
  std::error_code ignored;
  // The picture is already in memory, so the folder can go before the checks. A failed removal
  // does not fail the test.
  fs::remove_all(folder, ignored);
  EXPECT_EQ(picture.failure, "");
  EXPECT_FALSE(picture.png.empty());
}

// Each job run draws on its own worker thread: runs at the same minute draw at the same time.
TEST(DrawChartTest, ChartsDrawnAtTheSameTimeComeOutWhole) {
  const ChartData data = one_series({5, 8, 13, 21, 34});
  const std::string alone = draw_chart(ChartKind::bar, data, TEXTS, FONTS).png;
  ASSERT_FALSE(alone.empty());
  // Sized before the threads start, because each one writes through a reference to its own element
  // and the vector must not move them.
  std::vector<std::string> pictures(4);
  {
    // The inner block matters: the destructors of std::jthread join, so every picture is finished
    // before the comparison below.
    std::vector<std::jthread> threads;
    for (std::string& picture : pictures) {
      threads.emplace_back([&] { picture = draw_chart(ChartKind::bar, data, TEXTS, FONTS).png; });
    }
  }
  for (const std::string& picture : pictures) EXPECT_EQ(picture, alone);
}

// Both builds use the same face, the same HarfBuzz and FreeType and the same arithmetic: a fixed
// chart comes out pixel for pixel the same. When the drawing changes on purpose, both builds
// print the new value here together.
TEST(DrawChartTest, FixedChartIsTheSamePictureOnEveryBuild) {
  // One chart with a positive, a negative and a missing value beside a full second series, so a
  // change in any of these cases alters the hash.
  ChartData data = one_series({1245, 812, 604, -55, std::nullopt, 288});
  data.labels = {"อายุรกรรม", "ศัลยกรรม", "กุมารเวชกรรม", "สูติ-นรีเวช", "ทันตกรรม", "จักษุ"};
  data.series.push_back({"นัดล่วงหน้า", {320, 145, 98, 120, 210, 64}});
  const auto picture = draw(ChartKind::bar, data);
  ASSERT_TRUE(picture);
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the pixels
  // Unsigned arithmetic wraps at 64 bits, as the hash needs. It runs over decoded pixels, so a
  // different compression of the same picture does not matter.
  for (std::uint8_t byte : picture->rgb) hash = (hash ^ byte) * 1099511628211ull;
  EXPECT_EQ(hash, 17471477764113863094ull);
}

}  // namespace
}  // namespace varnock::chart
