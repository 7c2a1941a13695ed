// One of the program's own faces, opened once from its file: FreeType for outlines, HarfBuzz for
// shaping, both reading the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <hb.h>

namespace varnock::chart {

// A glyph placed by the shaper; positions in 26.6 pixels from the text's origin, y up.
struct ShapedGlyph {
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;  // byte offset of the grapheme cluster it belongs to
  std::int32_t x = 0;         // pen position plus the shaper's offset
  std::int32_t y = 0;
  std::int32_t advance = 0;
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;
  std::int32_t width = 0;  // sum of advances, 26.6
};

// An ink box in 26.6 pixels, y up.
struct InkBox {
  std::int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

struct FtGlyphDone {
  void operator()(FT_Glyph glyph) const noexcept { FT_Done_Glyph(glyph); }
};
using GlyphPtr = std::unique_ptr<FT_GlyphRec, FtGlyphDone>;

class FontFace {
 public:
  // Opens the face at `file`; nullopt when it cannot be read or is not a face.
  static std::optional<FontFace> open(FT_Library library, const std::filesystem::path& file);

  FontFace(FontFace&&) noexcept = default;
  FontFace& operator=(FontFace&&) noexcept = default;
  ~FontFace() = default;

  // Shapes UTF-8 text at `pixels` per em (Thai marks on their bases, clusters kept whole).
  ShapedText shape(std::string_view text, int pixels) const;
  // The glyph's outline at `pixels` per em, unhinted; null when it has none.
  GlyphPtr outline(std::uint32_t glyph, int pixels) const;
  InkBox ink_box(std::uint32_t glyph, int pixels) const;
  // Ascender and descender (positive, below the baseline) in pixels at `pixels` per em.
  double ascender(int pixels) const;
  double descender(int pixels) const;

 private:
  FontFace() = default;

  struct FaceDone {
    void operator()(FT_Face face) const noexcept { FT_Done_Face(face); }
  };
  struct HbFontDone {
    void operator()(hb_font_t* font) const noexcept { hb_font_destroy(font); }
  };

  // FreeType reads the bytes in place: they outlive the face (declared first, destroyed last).
  std::unique_ptr<std::string> bytes_;
  std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone> face_;
  std::unique_ptr<hb_font_t, HbFontDone> font_;
};

}  // namespace varnock::chart
