/*
 * Loads a font file into memory once and reads it through two libraries: HarfBuzz turns text into
 * glyph numbers and positions, and FreeType turns a glyph number into its outline. Callers shape
 * first, then ask for outlines at the same pixel size, so that shapes and spacing match. The const
 * methods still set the size on the shared library objects, so calls on one face must not overlap
 * between threads.
 */
#include "chart/font_face.h"

#include <fstream>
#include <iterator>

#include FT_BBOX_H
#include FT_OUTLINE_H

namespace varnock::chart {

namespace {

struct HbBufferDone {
  void operator()(hb_buffer_t* buffer) const noexcept { hb_buffer_destroy(buffer); }
};
struct HbBlobDone {
  void operator()(hb_blob_t* blob) const noexcept { hb_blob_destroy(blob); }
};
struct HbFaceDone {
  void operator()(hb_face_t* face) const noexcept { hb_face_destroy(face); }
};

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<FontFace> FontFace::open(FT_Library library, const std::filesystem::path& file) {
  std::optional<std::string> bytes = read_file(file);
  if (!bytes || bytes->empty()) return std::nullopt;
  FontFace result;
  // Both libraries keep pointers into these bytes. Holding the string on the heap keeps their
  // address fixed when the FontFace is moved, which a short string held directly would not.
  result.bytes_ = std::make_unique<std::string>(std::move(*bytes));
  const std::string& data = *result.bytes_;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                         static_cast<FT_Long>(data.size()), 0, &face) != 0) {
    return std::nullopt;
  }
  result.face_.reset(face);
  if (!FT_IS_SCALABLE(face)) return std::nullopt;

  // The shaper reads the same bytes; HarfBuzz's own OpenType functions give the advances, so
  // placement does not depend on how FreeType was built.
  std::unique_ptr<hb_blob_t, HbBlobDone> blob(hb_blob_create(
      data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  // The font holds a reference to the face and the face one to the blob, so these local owners can
  // let go at the end of the function.
  std::unique_ptr<hb_face_t, HbFaceDone> hb_face(hb_face_create(blob.get(), 0));
  result.font_.reset(hb_font_create(hb_face.get()));
  // HarfBuzz returns an empty face, not null, for data it can't read; a glyph count of zero
  // reveals it.
  if (hb_face_get_glyph_count(hb_face.get()) == 0) return std::nullopt;
  return result;
}

ShapedText FontFace::shape(std::string_view text, int pixels) const {
  ShapedText shaped;
  // A label is one line: tabs, line breaks and other control characters become spaces (byte
  // for byte, so the clusters still count bytes of the text given).
  std::string line(text);
  for (char& c : line) {
    // The cast matters where char is signed: the bytes of Thai letters in UTF-8 would count as
    // negative and be blanked.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  std::unique_ptr<hb_buffer_t, HbBufferDone> buffer(hb_buffer_create());
  hb_buffer_add_utf8(buffer.get(), line.data(), static_cast<int>(line.size()), 0,
                     static_cast<int>(line.size()));
  hb_buffer_guess_segment_properties(buffer.get());
  if (hb_buffer_get_script(buffer.get()) == HB_SCRIPT_COMMON ||
      hb_buffer_get_script(buffer.get()) == HB_SCRIPT_INHERITED) {
    hb_buffer_set_script(buffer.get(), HB_SCRIPT_LATIN);
  }
  // A label is read left to right even when it starts with a digit or a symbol.
  hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
  // Makes HarfBuzz answer in 26.6 pixels, the unit the outlines use: at 15 pixels the em is 960
  // units, and an advance of 480 is 7.5 pixels.
  hb_font_set_scale(font_.get(), pixels * 64, pixels * 64);
  hb_shape(font_.get(), buffer.get(), nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
  shaped.glyphs.reserve(count);
  std::int32_t pen_x = 0;
  std::int32_t pen_y = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Offsets shift only this glyph, such as a mark over a letter, while advances move the pen for
    // those after it.
    shaped.glyphs.push_back({info[i].codepoint, info[i].cluster, pen_x + pos[i].x_offset,
                             pen_y + pos[i].y_offset, pos[i].x_advance});
    pen_x += pos[i].x_advance;
    pen_y += pos[i].y_advance;
  }
  shaped.width = pen_x;
  return shaped;
}

// Null means nothing to draw: a blank glyph such as a space, or a failed load. The result is a
// copy, because the next load overwrites the face's glyph slot.
GlyphPtr FontFace::outline(std::uint32_t glyph, int pixels) const {
  if (FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixels)) != 0) return nullptr;
  if (FT_Load_Glyph(face_.get(), glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    return nullptr;
  }
  if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face_->glyph->outline.n_points == 0) {
    return nullptr;
  }
  FT_Glyph copy = nullptr;
  if (FT_Get_Glyph(face_->glyph, &copy) != 0) return nullptr;
  return GlyphPtr(copy);
}

InkBox FontFace::ink_box(std::uint32_t glyph, int pixels) const {
  GlyphPtr shape = outline(glyph, pixels);
  if (!shape) return {};
  FT_BBox box{};
  FT_Outline_Get_BBox(&reinterpret_cast<FT_OutlineGlyph>(shape.get())->outline, &box);
  return {static_cast<std::int32_t>(box.xMin), static_cast<std::int32_t>(box.yMin),
          static_cast<std::int32_t>(box.xMax), static_cast<std::int32_t>(box.yMax)};
}

double FontFace::ascender(int pixels) const {
  // Scales from font units: 1100 units at 1000 per em and 20 pixels give 22.
  return static_cast<double>(face_->ascender) * pixels / face_->units_per_EM;
}

double FontFace::descender(int pixels) const {
  // FreeType's descender is normally negative, below the baseline; the sign is turned to give a
  // depth.
  return -static_cast<double>(face_->descender) * pixels / face_->units_per_EM;
}

}  // namespace varnock::chart
