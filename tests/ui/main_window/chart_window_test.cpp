// The window that shows a job's chart as it will be sent: the PNG's bytes reach Tk as bytes.
#include "ui/main_window/chart_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/tk_harness.h"
#include "tests/ui/main_window/tk_made_png.h"
#include "ui/tk/tcl_error.h"

namespace varnock::test {
namespace {

TEST(ChartWindow, ShowsThePictureUnscaledPixelForPixel) {
  TkHarness tk;
  ui::tk::Interp& interp = tk.interp();
  // A PNG holds NUL and bytes above 0x7F: read as text, it would not decode.
  const std::string png = tk_made_png(interp, 1280, 720);
  ASSERT_NE(png.find('\0'), std::string::npos);

  std::optional<ui::ChartWindow> shown;
  shown.emplace(interp, ".", "กราฟ: ผู้ป่วย \"OPD\" [exec echo]", png);
  const ui::ChartWindow& window = *shown;
  tk.update();
  EXPECT_EQ(interp.call("wm", "title", window.path()), "กราฟ: ผู้ป่วย \"OPD\" [exec echo]");
  EXPECT_EQ(interp.call("image", "width", window.image()), "1280");
  EXPECT_EQ(interp.call("image", "height", window.image()), "720");
  EXPECT_EQ(interp.call(window.image(), "get", 10, 20), "255 0 0");
  EXPECT_EQ(interp.call(window.image(), "get", 11, 20), "31 119 180");
  EXPECT_EQ(interp.call("winfo", "reqwidth", window.canvas()), "1280");
  EXPECT_EQ(interp.call("winfo", "reqheight", window.canvas()), "720");

  const std::string image = window.image();
  shown.reset();
  shown.emplace(interp, ".", "กราฟ", png);  // a second one, as a second preview
  EXPECT_EQ(interp.call("lsearch", "-exact", interp.call("image", "names"), image), "-1")
      << "the first picture was not freed";
}

TEST(ChartWindow, BytesThatAreNoPictureLeaveNoWindow) {
  TkHarness tk;
  ui::tk::Interp& interp = tk.interp();
  const std::string before = interp.call("winfo", "children", ".");
  EXPECT_THROW(ui::ChartWindow(interp, ".", "กราฟ", "not a picture"), ui::tk::TclError);
  tk.update();
  EXPECT_EQ(interp.call("winfo", "children", "."), before);
}

}  // namespace
}  // namespace varnock::test
