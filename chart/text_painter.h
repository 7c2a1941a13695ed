// Words on the picture: shaped by HarfBuzz, drawn from the face's outlines, optionally turned,
// and cut with "…" between grapheme clusters when they do not fit.
#pragma once

#include <string>
#include <string_view>

#include "chart/canvas.h"
#include "chart/font_face.h"

namespace varnock::chart {

enum class Align { start, centre, end };

struct TextStyle {
  const FontFace* face = nullptr;
  int pixels = 16;
  Colour colour{};
};

// Width in pixels of `text` set in `style`.
double text_width(const TextStyle& style, std::string_view text);

// `text` when it fits `max_width` pixels, otherwise its longest run of whole grapheme clusters
// followed by "…" that fits (just "…" when not even one cluster does). A Thai consonant keeps
// its vowels and tone marks: the shaper's clusters hold them together.
std::string fit_text(const TextStyle& style, std::string_view text, double max_width);

// Draws `text` with its baseline through `anchor`, aligned on it, turned `degrees` counter-
// clockwise about it.
void draw_text(Canvas& canvas, const TextStyle& style, std::string_view text, Point anchor,
               Align align = Align::start, double degrees = 0);

}  // namespace varnock::chart
