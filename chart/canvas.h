// The picture being drawn: 8-bit RGB pixels, rows top to bottom, filled with shapes whose edges
// FreeType's anti-aliasing rasteriser covers.
#pragma once

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace varnock::chart {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// A point in pixels, y down (the picture's own coordinates).
struct Point {
  double x = 0;
  double y = 0;
};

class Canvas {
 public:
  Canvas(FT_Library library, int width, int height, Colour background);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& rgb() const { return rgb_; }

  // Whole pixels [x0, x1) × [y0, y1), clipped to the picture: bars and grid lines stay crisp.
  void fill_rect(int x0, int y0, int x1, int y1, Colour colour);
  // An outline in 26.6 units with y up from the picture's bottom edge (FreeType's own frame).
  void fill_outline(FT_Outline& outline, Colour colour);
  // Polylines of `width` pixels with round joins and caps; each inner vector is one unbroken run.
  // A run of one point is drawn as a dot.
  void stroke(const std::vector<std::vector<Point>>& runs, double width, Colour colour);

  // Picture coordinates to FreeType's frame, in 26.6.
  FT_Vector to_frame(Point p) const;

 private:
  void blend_span(int row, int x, int length, int coverage, Colour colour);
  static void span_callback(int y, int count, const FT_Span* spans, void* user);

  FT_Library library_;
  int width_;
  int height_;
  std::vector<std::uint8_t> rgb_;
  Colour fill_colour_{};
};

}  // namespace varnock::chart
