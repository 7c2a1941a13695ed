/*
 * Draws into one RGB buffer by two paths that meet in blend_span, which clips to the picture and
 * mixes the colour in by coverage. Rectangles go there directly at full coverage; outlines go
 * through FreeType, which hands back spans by way of span_callback. A stroke is first turned into
 * an outline by FreeType's stroker and then filled like one. The fill colour travels in a member
 * from fill_outline to the callback, so one canvas can't run two fills at once.
 */
#include "chart/canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include FT_STROKER_H

namespace varnock::chart {

namespace {

struct StrokerDone {
  void operator()(FT_Stroker stroker) const noexcept { FT_Stroker_Done(stroker); }
};

// An outline FreeType allocated, freed with the library that made it.
class OwnedOutline {
 public:
  OwnedOutline(FT_Library library, FT_UInt points, FT_Int contours) : library_(library) {
    ok_ = FT_Outline_New(library, points, contours, &outline_) == 0;
  }
  ~OwnedOutline() {
    if (ok_) FT_Outline_Done(library_, &outline_);
  }
  OwnedOutline(const OwnedOutline&) = delete;
  OwnedOutline& operator=(const OwnedOutline&) = delete;

  bool ok() const { return ok_; }
  FT_Outline& get() { return outline_; }

 private:
  FT_Library library_;
  FT_Outline outline_{};
  bool ok_ = false;
};

}  // namespace

Canvas::Canvas(FT_Library library, int width, int height, Colour background)
    : library_(library), width_(width), height_(height) {
  rgb_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < rgb_.size(); i += 3) {
    rgb_[i] = background.r;
    rgb_[i + 1] = background.g;
    rgb_[i + 2] = background.b;
  }
}

// Corners outside the picture are pulled to its edge; a rectangle with no width or height left, or
// with its corners reversed, draws nothing.
void Canvas::fill_rect(int x0, int y0, int x1, int y1, Colour colour) {
  x0 = std::clamp(x0, 0, width_);
  x1 = std::clamp(x1, 0, width_);
  y0 = std::clamp(y0, 0, height_);
  y1 = std::clamp(y1, 0, height_);
  for (int y = y0; y < y1; ++y) {
    if (x1 > x0) blend_span(y, x0, x1 - x0, 255, colour);
  }
}

void Canvas::blend_span(int row, int x, int length, int coverage, Colour colour) {
  if (row < 0 || row >= height_) return;
  const int from = std::max(x, 0);
  const int to = std::min(x + length, width_);
  std::uint8_t* pixel = rgb_.data() + (static_cast<std::size_t>(row) * width_ + from) * 3;
  // The two weights add up to 255 and the 127 rounds to nearest: black at coverage 128 over white
  // 255 gives (255*127 + 127) / 255 = 127, and coverage 255 gives the colour exactly.
  const int keep = 255 - coverage;
  for (int i = from; i < to; ++i, pixel += 3) {
    pixel[0] = static_cast<std::uint8_t>((pixel[0] * keep + colour.r * coverage + 127) / 255);
    pixel[1] = static_cast<std::uint8_t>((pixel[1] * keep + colour.g * coverage + 127) / 255);
    pixel[2] = static_cast<std::uint8_t>((pixel[2] * keep + colour.b * coverage + 127) / 255);
  }
}

void Canvas::span_callback(int y, int count, const FT_Span* spans, void* user) {
  auto* canvas = static_cast<Canvas*>(user);
  // FreeType's scanline y counts up from the bottom edge.
  const int row = canvas->height_ - 1 - y;
  for (int i = 0; i < count; ++i) {
    canvas->blend_span(row, spans[i].x, spans[i].len, spans[i].coverage, canvas->fill_colour_);
  }
}

void Canvas::fill_outline(FT_Outline& outline, Colour colour) {
  fill_colour_ = colour;
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = &Canvas::span_callback;
  params.user = this;
  // In direct mode there is no target bitmap to bound the drawing, so this box keeps the spans
  // within the picture.
  params.clip_box = {0, 0, width_, height_};
  FT_Outline_Render(library_, &outline, &params);
}

FT_Vector Canvas::to_frame(Point p) const {
  return {static_cast<FT_Pos>(std::lround(p.x * 64)),
          static_cast<FT_Pos>(std::lround((height_ - p.y) * 64))};
}

void Canvas::stroke(const std::vector<std::vector<Point>>& runs, double width, Colour colour) {
  FT_Stroker raw = nullptr;
  if (FT_Stroker_New(library_, &raw) != 0) return;
  std::unique_ptr<FT_StrokerRec_, StrokerDone> stroker(raw);
  // The stroker wants half the width in 26.6, hence 32 and not 64: a width of 3 becomes 96, a
  // radius of 1.5 pixels.
  FT_Stroker_Set(raw, static_cast<FT_Fixed>(std::lround(width * 32)), FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);
  for (const std::vector<Point>& run : runs) {
    if (run.empty()) continue;
    FT_Vector start = to_frame(run.front());
    FT_Stroker_BeginSubPath(raw, &start, 1);
    FT_Vector last = start;
    for (std::size_t i = 1; i < run.size(); ++i) {
      FT_Vector next = to_frame(run[i]);
      // Points that round to the same 26.6 position add no segment.
      if (next.x == last.x && next.y == last.y) continue;
      FT_Stroker_LineTo(raw, &next);
      last = next;
    }
    if (last.x == start.x && last.y == start.y) {
      // A dot: the shortest segment the stroker keeps, capped round at both ends.
      FT_Vector end{start.x + 1, start.y};
      FT_Stroker_LineTo(raw, &end);
    }
    FT_Stroker_EndSubPath(raw);
  }
  FT_UInt points = 0;
  FT_UInt contours = 0;
  if (FT_Stroker_GetCounts(raw, &points, &contours) != 0 || points == 0) return;
  OwnedOutline outline(library_, points, static_cast<FT_Int>(contours));
  if (!outline.ok()) return;
  // FT_Outline_New sets both counts to the full size and the export appends after them, so they
  // must go back to zero or it would write past the arrays.
  outline.get().n_points = 0;
  outline.get().n_contours = 0;
  FT_Stroker_Export(raw, &outline.get());
  fill_outline(outline.get(), colour);
}

}  // namespace varnock::chart
