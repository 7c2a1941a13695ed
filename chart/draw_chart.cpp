// The chart's layout: title and subtitle, legend, value axis with its grid, the bars or lines,
// the category labels, then the PNG.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "chart/canvas.h"
#include "chart/chart.h"
#include "chart/font_face.h"
#include "chart/palette.h"
#include "chart/png_encode.h"
#include "chart/text_painter.h"
#include "chart/value_axis.h"

namespace varnock::chart {

namespace {

constexpr double MARGIN = 40;
constexpr int TITLE_PIXELS = 30;
constexpr int SUBTITLE_PIXELS = 19;
constexpr int LEGEND_PIXELS = 17;
constexpr int TICK_PIXELS = 16;
constexpr int VALUE_PIXELS = 15;
// Values are written on the bars when there are at most this many.
constexpr std::size_t MAX_VALUE_LABELS = 24;
// A line marks its points while they are this few.
constexpr std::size_t MAX_LINE_DOTS = 40;
// Height kept under the plot for category labels. With 16 pixels more it sets the plot's bottom:
// 720 - 16 - 130 = 574 for turned labels, 670 for level ones.
constexpr double LABEL_AREA_TURNED = 130;
constexpr double LABEL_AREA_LEVEL = 34;

struct LibraryDone {
  void operator()(FT_Library library) const noexcept { FT_Done_FreeType(library); }
};

struct Faces {
  FontFace regular;
  FontFace bold;
};

// Maps values to picture rows: axis.low lands on bottom and axis.high on top, so the two must
// differ. With top 136, bottom 670 and an axis of 0 to 100, the value 25 lies at 670 - 0.25 * 534
// = 536.5.
struct Plot {
  double left = 0, top = 0, right = 0, bottom = 0;
  ValueAxis axis;

  double y_of(double value) const {
    return bottom - (value - axis.low) / (axis.high - axis.low) * (bottom - top);
  }
};

// The rows a chart shows and the series it draws, with every value checked once.
struct Rows {
  std::size_t count = 0;
  std::size_t series = 0;
  double low = 0, high = 0;
  bool any_value = false;
};

// A row past the column's end, a NULL, an infinity and a NaN all come back as nullopt, so the
// survey and both drawing functions treat them alike as gaps.
std::optional<double> value_at(const Series& series, std::size_t row) {
  if (row >= series.values.size() || !series.values[row]) return std::nullopt;
  const double value = *series.values[row];
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Finds the range the axis must cover. The first value found seeds both ends, so a range of 40 to
// 90 isn't stretched to zero here; while any_value is false, low and high mean nothing.
Rows survey(ChartKind kind, const ChartData& data) {
  Rows rows;
  // Rows beyond the bar limit are left out of the range too, so a large value that isn't drawn
  // can't flatten the bars that are.
  rows.count = kind == ChartKind::bar ? std::min(data.labels.size(), MAX_BARS) : data.labels.size();
  rows.series = std::min(data.series.size(), MAX_SERIES);
  for (std::size_t s = 0; s < rows.series; ++s) {
    for (std::size_t r = 0; r < rows.count; ++r) {
      const std::optional<double> value = value_at(data.series[s], r);
      if (!value) continue;
      rows.low = rows.any_value ? std::min(rows.low, *value) : *value;
      rows.high = rows.any_value ? std::max(rows.high, *value) : *value;
      rows.any_value = true;
    }
  }
  return rows;
}

// u8string gives UTF-8 whatever the platform's own path encoding; its char8_t units are copied one
// by one because the failure text is a plain string.
std::string face_file(const std::filesystem::path& folder, const char* name) {
  const std::u8string text = (folder / name).u8string();
  return std::string(text.begin(), text.end());
}

// Returns the y at which the next block may start. The note at the right is measured first, and
// the subtitle is fitted into what it leaves, less a gap of 24 pixels.
double draw_header(Canvas& canvas, const Faces& faces, const ChartTexts& texts,
                   const std::string& note) {
  const double width = canvas.width() - 2 * MARGIN;
  TextStyle title{&faces.bold, TITLE_PIXELS, INK};
  draw_text(canvas, title, fit_text(title, texts.title, width), {MARGIN, 52});
  TextStyle small{&faces.regular, SUBTITLE_PIXELS, MUTED};
  double note_width = 0;
  if (!note.empty()) {
    note_width = text_width(small, note);
    draw_text(canvas, small, note, {canvas.width() - MARGIN, 84}, Align::end);
  }
  draw_text(canvas, small, fit_text(small, texts.subtitle, width - note_width - 24), {MARGIN, 84});
  return 112;
}

// A single series needs no legend and takes no height. Otherwise each entry gets at most an equal
// share of the width, so all stay on one row: six series on a 1280-pixel canvas get 1200 / 6 = 200
// pixels each, 170 of them for the name. Short names take less, which packs the entries to the
// left.
double draw_legend(Canvas& canvas, const Faces& faces, const ChartData& data, std::size_t count,
                   double top) {
  if (count < 2) return top;
  TextStyle style{&faces.regular, LEGEND_PIXELS, INK};
  const double each = (canvas.width() - 2 * MARGIN) / static_cast<double>(count);
  double x = MARGIN;
  for (std::size_t s = 0; s < count; ++s) {
    const int box_top = static_cast<int>(top) + 2;
    canvas.fill_rect(static_cast<int>(x), box_top, static_cast<int>(x) + 14, box_top + 14,
                     SERIES_COLOURS[s]);
    const std::string name = fit_text(style, data.series[s].name, each - 30);
    draw_text(canvas, style, name, {x + 20, top + 15});
    x += std::min(each, 20 + text_width(style, name) + 28);
  }
  return top + 34;
}

// The plot's left edge: room for the widest tick label.
double value_axis_left(const Faces& faces, const ValueAxis& axis) {
  TextStyle style{&faces.regular, TICK_PIXELS, MUTED};
  double widest = 0;
  for (double tick : axis.ticks()) {
    widest = std::max(widest, text_width(style, format_number(tick, axis.decimals)));
  }
  // Tick labels end 10 pixels left of the plot, so the 12 leaves the widest one just inside the
  // margin: a width of 41.3 gives 40 + 42 + 12 = 94.
  return MARGIN + std::ceil(widest) + 12;
}

// Grid lines and tick labels; the zero line darker.
void draw_value_axis(Canvas& canvas, const Faces& faces, const Plot& plot) {
  TextStyle style{&faces.regular, TICK_PIXELS, MUTED};
  for (double tick : plot.axis.ticks()) {
    const int y = static_cast<int>(std::lround(plot.y_of(tick)));
    canvas.fill_rect(static_cast<int>(plot.left), y, static_cast<int>(plot.right), y + 1,
                     tick == 0 ? AXIS_LINE : GRID);
    draw_text(canvas, style, format_number(tick, plot.axis.decimals), {plot.left - 10, y + 6.0},
              Align::end);
  }
}

// How the category labels are set: level when every one fits its place, otherwise turned (45°,
// or upright when the places are narrow) and cut to a length; and the room under the plot.
struct LabelLayout {
  int pixels = 15;
  double degrees = 0;
  double area = LABEL_AREA_LEVEL;
};

// One label too wide for its place turns them all, so the row stays uniform. With 60 bars across
// 1100 pixels a place is about 18 wide: the text drops to 13 pixels and, if turned, stands
// upright.
LabelLayout layout_labels(const Faces& faces, const ChartData& data, std::size_t count,
                          double place) {
  LabelLayout layout;
  layout.pixels = place < 20 ? 13 : 15;
  TextStyle style{&faces.regular, layout.pixels, INK};
  bool level = true;
  for (std::size_t i = 0; i < count && level; ++i) {
    level = text_width(style, data.labels[i]) <= place - 8;
  }
  if (!level) {
    layout.degrees = place >= 28 ? 45 : 90;
    layout.area = LABEL_AREA_TURNED;
  }
  return layout;
}

// Draws one label under its place. Level text is centred there; turned text is anchored by its end
// near the plot, so it hangs down from the bar it names.
void draw_category_label(Canvas& canvas, const TextStyle& style, const std::string& label,
                         double centre, double place, double bottom, double degrees) {
  if (degrees == 0) {
    draw_text(canvas, style, fit_text(style, label, place - 4), {centre, bottom + 24},
              Align::centre);
    return;
  }
  const double radians = degrees * std::numbers::pi / 180;
  const Point anchor{centre + style.pixels * 0.35, bottom + 10};
  // The longest text whose vertical reach stays within the label area less 16 pixels: 114 upright,
  // and 114 / sin 45° = 161 when slanted.
  double length = (LABEL_AREA_TURNED - 16) / std::sin(radians);
  // A turned label runs down to the left, its letters leaning further left by up to their height:
  // the first ones must not leave the picture.
  if (std::cos(radians) > 0.01) {
    // Upright labels skip this, since their cosine is almost zero and would blow up the division.
    // With the anchor at x 125 and 15-pixel text at 45°, room is 125 - 4 - 10.6 = 110.4, which
    // cuts the length from 161 to 156.
    const double room = anchor.x - 4 - style.pixels * std::sin(radians);
    length = std::min(length, std::max(room, 0.0) / std::cos(radians));
  }
  draw_text(canvas, style, fit_text(style, label, length), anchor, Align::end, degrees);
}

// Each row owns a slot of width place, with a tenth left free on either side. For a place of 100
// and two series the bars are 40 wide and start 10 and 50 pixels into the slot.
void draw_bars(Canvas& canvas, const Faces& faces, const ChartData& data, const Rows& rows,
               const Plot& plot, double place, const TextStyle& label_style, double degrees) {
  const double group = place * 0.8;
  const double bar = group / static_cast<double>(rows.series);
  // Bars grow from zero, which works because draw() widens the bar chart's range to take in zero
  // before making the axis.
  const int base = static_cast<int>(std::lround(plot.y_of(0)));
  TextStyle value_style{&faces.regular, VALUE_PIXELS, INK};
  bool write_values = rows.count * rows.series <= MAX_VALUE_LABELS;
  std::vector<std::string> values;
  for (std::size_t s = 0; s < rows.series && write_values; ++s) {
    for (std::size_t r = 0; r < rows.count; ++r) {
      const std::optional<double> value = value_at(data.series[s], r);
      // A gap still pushes an empty string, so that s * rows.count + r finds the right text below.
      values.push_back(value ? format_number(*value, 2, true) : std::string());
      // One text too wide drops the values from all bars. The list may then be incomplete, but it
      // is read only while write_values holds.
      if (text_width(value_style, values.back()) > bar + place * 0.1) write_values = false;
    }
  }
  for (std::size_t r = 0; r < rows.count; ++r) {
    const double slot = plot.left + place * static_cast<double>(r);
    for (std::size_t s = 0; s < rows.series; ++s) {
      const std::optional<double> value = value_at(data.series[s], r);
      if (!value) continue;  // NULL: a gap, never a bar of zero
      const double x = slot + place * 0.1 + bar * static_cast<double>(s);
      const int x0 = static_cast<int>(std::lround(x));
      int x1 = static_cast<int>(std::lround(x + bar));
      // Takes a pixel off bars wider than 4 to part neighbouring series; thinner ones keep their
      // full width.
      if (rows.series > 1 && x1 - x0 > 4) --x1;
      const int top = static_cast<int>(std::lround(plot.y_of(*value)));
      // fill_rect draws nothing for reversed corners, so the rows are put in order here for
      // negative values, which hang below the base. However narrow the slot, a bar stays at least
      // one pixel wide.
      canvas.fill_rect(x0, std::min(top, base), std::max(x1, x0 + 1), std::max(top, base),
                       SERIES_COLOURS[s]);
      if (write_values) {
        const double y = *value < 0 ? top + VALUE_PIXELS + 4.0 : top - 6.0;
        draw_text(canvas, value_style, values[s * rows.count + r], {(x0 + x1) / 2.0, y},
                  Align::centre);
      }
    }
    draw_category_label(canvas, label_style, data.labels[r], slot + place / 2, place, plot.bottom,
                        degrees);
  }
}

void draw_lines(Canvas& canvas, const ChartData& data, const Rows& rows, const Plot& plot,
                const TextStyle& label_style) {
  const double inner_left = plot.left + 16;
  const double inner_width = plot.right - 16 - inner_left;
  const auto x_of = [&](std::size_t r) {
    // A lone row sits in the middle; the general formula would divide by zero for it.
    return rows.count == 1 ? inner_left + inner_width / 2
                           : inner_left + inner_width * static_cast<double>(r) /
                                              static_cast<double>(rows.count - 1);
  };
  for (std::size_t s = 0; s < rows.series; ++s) {
    std::vector<std::vector<Point>> runs(1);
    std::vector<std::vector<Point>> dots;
    for (std::size_t r = 0; r < rows.count; ++r) {
      const std::optional<double> value = value_at(data.series[s], r);
      if (!value) {  // NULL: the line breaks here
        // A new run is started only after one that has points, so NULLs in a row don't pile up
        // empty runs. A trailing NULL can leave one, which stroke() skips.
        if (!runs.back().empty()) runs.emplace_back();
        continue;
      }
      const Point point{x_of(r), plot.y_of(*value)};
      runs.back().push_back(point);
      if (rows.count <= MAX_LINE_DOTS) dots.push_back({point});
    }
    canvas.stroke(runs, 3, SERIES_COLOURS[s]);
    canvas.stroke(dots, 8, SERIES_COLOURS[s]);
  }
  // As many labels as fit side by side, evenly spread, the first and the last among them, each
  // kept inside the picture.
  double widest = 0;
  for (std::size_t r = 0; r < rows.count; ++r) {
    widest = std::max(widest, text_width(label_style, data.labels[r]));
  }
  // Never below 24, so the division that follows is sound even when all labels are empty, and
  // never above 244, so one long label can't crowd out the rest.
  const double room = std::min(widest, 220.0) + 24;
  const std::size_t shown =
      std::min(rows.count, static_cast<std::size_t>(std::max(1.0, std::floor(inner_width / room))));
  for (std::size_t k = 0; k < shown; ++k) {
    // Integer steps that hit both ends: 4 labels over 100 rows take rows 0, 33, 66 and 99. With
    // one label shown, the divisor would be zero, so row 0 is taken.
    const std::size_t r = shown == 1 ? 0 : k * (rows.count - 1) / (shown - 1);
    const std::string label = fit_text(label_style, data.labels[r], room - 12);
    const double half = text_width(label_style, label) / 2;
    const double centre =
        std::clamp(x_of(r), MARGIN / 2 + half, canvas.width() - MARGIN / 2 - half);
    draw_text(canvas, label_style, label, {centre, plot.bottom + 24}, Align::centre);
  }
}

// Data that can't make a chart is turned away before FreeType is started; each failure returns its
// reason with no picture bytes.
ChartPicture draw(ChartKind kind, const ChartData& data, const ChartTexts& texts,
                  const std::filesystem::path& fonts_folder) {
  if (kind == ChartKind::none) return {{}, "ไม่ได้เลือกชนิดกราฟ"};
  if (data.labels.empty()) return {{}, "ไม่มีแถวให้วาดกราฟ"};
  if (data.series.empty()) return {{}, "ไม่มีคอลัมน์ตัวเลขให้วาดกราฟ"};
  const Rows rows = survey(kind, data);
  if (!rows.any_value) return {{}, "ไม่มีค่าตัวเลขให้วาดกราฟ (ทุกค่าว่าง)"};

  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return {{}, "วาดกราฟไม่ได้: เริ่มตัววาดตัวอักษรไม่ได้"};
  // Declared before the faces and the canvas so that it is destroyed after them: FreeType objects
  // must not outlive their library.
  std::unique_ptr<FT_LibraryRec_, LibraryDone> library(raw);
  std::optional<FontFace> regular = FontFace::open(raw, fonts_folder / "NotoSansThai-Regular.ttf");
  std::optional<FontFace> bold = FontFace::open(raw, fonts_folder / "NotoSansThai-Bold.ttf");
  if (!regular || !bold) {
    return {{},
            "วาดกราฟไม่ได้: เปิดฟอนต์ของโปรแกรมไม่ได้ (" +
                face_file(fonts_folder,
                          regular ? "NotoSansThai-Bold.ttf" : "NotoSansThai-Regular.ttf") +
                ")"};
  }
  const Faces faces{std::move(*regular), std::move(*bold)};

  Canvas canvas(raw, CHART_WIDTH, CHART_HEIGHT, BACKGROUND);
  // Guards against a total that is smaller than the rows actually kept, so the note can't claim
  // fewer rows than there are.
  const std::size_t all_rows = std::max(data.total_rows, data.labels.size());
  std::string note;
  if (kind == ChartKind::bar && all_rows > rows.count) {
    note = "แสดง " + format_number(static_cast<double>(rows.count), 0) + " จาก " +
           format_number(static_cast<double>(all_rows), 0) + " แถว";
  }
  double top = draw_header(canvas, faces, texts, note);
  top = draw_legend(canvas, faces, data, rows.series, top);

  Plot plot;
  plot.top = top + 24;
  plot.right = CHART_WIDTH - MARGIN;
  // Bars need zero on the axis for their lengths to compare; a line uses just its own range.
  // Values from 40 to 90 ask for 0 to 90 as bars and 40 to 90 as a line.
  plot.axis = kind == ChartKind::bar
                  ? make_value_axis(std::min(0.0, rows.low), std::max(0.0, rows.high))
                  : make_value_axis(rows.low, rows.high);
  // The order matters from here: the tick labels fix the left edge, that fixes the width per row,
  // that decides how the labels are set, and their height fixes the bottom.
  plot.left = value_axis_left(faces, plot.axis);
  const double place = (plot.right - plot.left) / static_cast<double>(rows.count);
  const LabelLayout labels =
      kind == ChartKind::bar ? layout_labels(faces, data, rows.count, place) : LabelLayout{};
  plot.bottom = CHART_HEIGHT - 16 - labels.area;
  draw_value_axis(canvas, faces, plot);

  const TextStyle label_style{&faces.regular, labels.pixels, INK};
  if (kind == ChartKind::bar) {
    draw_bars(canvas, faces, data, rows, plot, place, label_style, labels.degrees);
  } else {
    draw_lines(canvas, data, rows, plot, label_style);
  }
  std::string png = encode_png(canvas);
  if (png.empty()) return {{}, "วาดกราฟไม่ได้: เขียนไฟล์ภาพ PNG ไม่ได้"};
  return {std::move(png), {}};
}

}  // namespace

// An exception leaving a noexcept function would end the program, so whatever draw() throws
// becomes a failure text here.
ChartPicture draw_chart(ChartKind kind, const ChartData& data, const ChartTexts& texts,
                        const std::filesystem::path& fonts_folder) noexcept {
  try {
    return draw(kind, data, texts, fonts_folder);
  } catch (const std::bad_alloc&) {
    return {{}, "วาดกราฟไม่ได้: หน่วยความจำไม่พอ"};
  } catch (...) {
    return {{}, "วาดกราฟไม่ได้"};
  }
}

}  // namespace varnock::chart
