/*
 * Measures, shortens and draws one run of text, shaping it afresh through the style's face on each
 * call, so the face pointer must be set. Shaped positions are in 26.6 units, 64 to a pixel.
 * Drawing turns and moves each glyph's outline into place, then has the canvas fill it.
 */
#include "chart/text_painter.h"

#include <cmath>
#include <numbers>

namespace varnock::chart {

namespace {

constexpr std::string_view ELLIPSIS = "\u2026";

}  // namespace

double text_width(const TextStyle& style, std::string_view text) {
  return style.face->shape(text, style.pixels).width / 64.0;
}

std::string fit_text(const TextStyle& style, std::string_view text, double max_width) {
  const ShapedText shaped = style.face->shape(text, style.pixels);
  const auto limit = static_cast<std::int32_t>(std::floor(max_width * 64));
  if (shaped.width <= limit) return std::string(text);
  // Negative when the ellipsis alone is wider than the limit; the first cluster then breaks the
  // loop and only the ellipsis is returned.
  const std::int32_t room = limit - style.face->shape(ELLIPSIS, style.pixels).width;
  // Walk whole clusters: a cut falls only where the next glyph starts a new cluster.
  std::size_t cut = 0;
  std::int32_t pen = 0;
  const auto& glyphs = shaped.glyphs;
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t j = i;
    std::int32_t end = pen;
    while (j < glyphs.size() && glyphs[j].cluster == glyphs[i].cluster) {
      end += glyphs[j].advance;
      ++j;
    }
    if (end > room) break;
    pen = end;
    // A cluster value is a byte offset into the text, so the next cluster's value is where the
    // kept part ends.
    cut = j < glyphs.size() ? glyphs[j].cluster : text.size();
    i = j;
  }
  return std::string(text.substr(0, cut)) + std::string(ELLIPSIS);
}

void draw_text(Canvas& canvas, const TextStyle& style, std::string_view text, Point anchor,
               Align align, double degrees) {
  const ShapedText shaped = style.face->shape(text, style.pixels);
  std::int32_t shift = 0;
  if (align == Align::centre) shift = -shaped.width / 2;
  if (align == Align::end) shift = -shaped.width;
  const double radians = degrees * std::numbers::pi / 180;
  const double cos_a = std::cos(radians);
  const double sin_a = std::sin(radians);
  // FreeType matrices are 16.16 fixed point, with 65536 as 1.0: 90 degrees gives 0, -65536, 65536,
  // 0.
  FT_Matrix turn{static_cast<FT_Fixed>(std::lround(cos_a * 65536)),
                 static_cast<FT_Fixed>(std::lround(-sin_a * 65536)),
                 static_cast<FT_Fixed>(std::lround(sin_a * 65536)),
                 static_cast<FT_Fixed>(std::lround(cos_a * 65536))};
  const FT_Vector origin = canvas.to_frame(anchor);
  for (const ShapedGlyph& glyph : shaped.glyphs) {
    GlyphPtr outline = style.face->outline(glyph.glyph, style.pixels);
    // Skipping a glyph without an outline still leaves its gap, since later positions already
    // include its advance.
    if (!outline) continue;
    const double gx = glyph.x + shift;
    const double gy = glyph.y;
    // The matrix turns an outline only about its own origin, so the pen position is turned here to
    // keep the whole line rotating about the anchor.
    FT_Vector delta{origin.x + static_cast<FT_Pos>(std::lround(gx * cos_a - gy * sin_a)),
                    origin.y + static_cast<FT_Pos>(std::lround(gx * sin_a + gy * cos_a))};
    FT_Glyph_Transform(outline.get(), degrees == 0 ? nullptr : &turn, &delta);
    canvas.fill_outline(reinterpret_cast<FT_OutlineGlyph>(outline.get())->outline, style.colour);
  }
}

}  // namespace varnock::chart
