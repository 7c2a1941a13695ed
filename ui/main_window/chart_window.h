// The chart of a job as it will be sent, in a window of its own, pixel for pixel: the preview
// ("Query") of a job with "chart" opens it beside the preview table.
#pragma once

#include <string>
#include <string_view>

#include "ui/widgets/toplevel.h"

namespace varnock::ui {

class ChartWindow : public Toplevel {
 public:
  // Shows `png` (the picture's bytes, handed to Tk as a byte array) unscaled; on a screen smaller
  // than the picture the window takes what the screen holds and scrolls. Throws tk::TclError when
  // Tk cannot read the picture.
  ChartWindow(tk::Interp& interp, const std::string& master, std::string_view title,
              std::string_view png);
  ~ChartWindow() override;

  // The photo image shown and the canvas that holds it.
  const std::string& image() const { return image_; }
  const std::string& canvas() const { return canvas_; }

 private:
  std::string image_;
  std::string canvas_;
};

}  // namespace varnock::ui
