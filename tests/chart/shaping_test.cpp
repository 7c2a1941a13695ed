// Thai shaped by HarfBuzz with the program's own face: marks without advance on their bases,
// stacked marks apart, every character in the face, and labels cut only between clusters.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/font_face.h"
#include "chart/text_painter.h"

namespace varnock::chart {
namespace {

constexpr int PIXELS = 32;

// Code points of UTF-8 text.
std::vector<char32_t> code_points(std::string_view text) {
  // The lead byte gives the sequence length, and the mask 0x7F >> length keeps its payload bits.
  // For E0 B8 81 the length is 3 and the lead gives 0; the next bytes make 0x38 and then 0x0E01.
  // Nothing is validated, so the input must be well-formed UTF-8.
  std::vector<char32_t> result;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (text[i + k] & 0x3F);
    result.push_back(code);
    i += length;
  }
  return result;
}

// Thai characters drawn above or below their consonant, without an advance of their own.
bool is_thai_mark(char32_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

// A fatal failure in SetUp keeps the test body from running, so the tests use face_ without
// checking it.
class ShapingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FT_Library raw = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&raw), 0);
    // Ownership is taken before the face is opened, so the library is released even if the opening
    // fails.
    library_.reset(raw);
    face_ = FontFace::open(raw, VARNOCK_BINARY_DIR "/fonts/NotoSansThai-Regular.ttf");
    ASSERT_TRUE(face_) << "the build's fonts/ folder has no NotoSansThai-Regular.ttf";
  }

  struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  };
  std::unique_ptr<FT_LibraryRec_, LibraryDone> library_;
  // Declared after library_ and so destroyed before it: the face must not outlive the library it
  // was opened from.
  std::optional<FontFace> face_;
};

TEST_F(ShapingTest, MarksSitOnTheirBasesWithoutAdvanceAndApartFromEachOther) {
  const std::vector<std::string> labels = {
      "น้ำ",
      "ที่",
      "ผู้ป่วย",
      "กุ้ง",
      "ปั้ม",
      "ฟื้นฟู",
      "อายุรกรรม",
      "สูติ-นรีเวช",
      "ห้องฉุกเฉิน ER 24 ชม.",
      "ค่ายา 1,234.50 บาท",
      "ORS ผู้ใหญ่ (ซอง)",
      "ปี 2569 ไตรมาส 3",
  };
  for (const std::string& label : labels) {
    SCOPED_TRACE(label);
    const ShapedText shaped = face_->shape(label, PIXELS);
    std::size_t marks_expected = 0;
    for (char32_t c : code_points(label)) {
      // For "น้ำ" this counts two: the tone mark and the nikhahit that shaping splits off from ำ.
      // The rest of ำ has an advance and counts as a base.
      if (is_thai_mark(c) || c == 0x0E33) ++marks_expected;  // ำ brings its nikhahit
    }
    std::size_t marks = 0;
    const ShapedGlyph* base = nullptr;
    std::vector<InkBox> on_base;  // the marks placed on the current base so far
    for (const ShapedGlyph& glyph : shaped.glyphs) {
      EXPECT_NE(glyph.glyph, 0u) << "a character missing from the face";
      // An advance marks a new base and starts an empty list, so marks are compared only with
      // others on the same base.
      if (glyph.advance != 0) {
        base = &glyph;
        on_base.clear();
        continue;
      }
      ++marks;
      ASSERT_NE(base, nullptr) << "a mark before any base";
      InkBox ink = face_->ink_box(glyph.glyph, PIXELS);
      // The ink box is relative to the glyph's own origin; adding the glyph's position makes boxes
      // of different marks comparable.
      ink = {ink.x_min + glyph.x, ink.y_min + glyph.y, ink.x_max + glyph.x, ink.y_max + glyph.y};
      const std::int32_t centre = (ink.x_min + ink.x_max) / 2;
      EXPECT_GE(centre, base->x) << "a mark left of its base";
      EXPECT_LE(centre, base->x + base->advance) << "a mark right of its base";
      for (const InkBox& other : on_base) {
        const std::int32_t overlap_x =
            std::min(ink.x_max, other.x_max) - std::max(ink.x_min, other.x_min);
        const std::int32_t overlap_y =
            std::min(ink.y_max, other.y_max) - std::max(ink.y_min, other.y_min);
        // A negative overlap means a gap. Boxes may share up to 64 units on either axis; the check
        // fails only when both overlaps are larger.
        EXPECT_FALSE(overlap_x > 64 && overlap_y > 64) << "two marks drawn over each other";
      }
      on_base.push_back(ink);
    }
    EXPECT_EQ(marks, marks_expected) << "every mark without an advance of its own";
  }
}

TEST_F(ShapingTest, EveryListedCharacterHasAGlyph) {
  // Digits, Latin and the punctuation numbers and labels use: Debian's Noto Sans Thai alone has
  // none of them.
  const std::string text =
      "0123456789 ABCXYZ abcxyz ,.-()/:%฿…กขฃคฅฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรฤลฦวศษสหฬอฮ"
      "ะัาำิีึืฺุู฿เแโใไๅๆ็่้๊๋์ํ๐๑๒๓๔๕๖๗๘๙";
  // Glyph 0 is the face's "missing character" glyph, and cluster tells which byte of the text it
  // came from.
  for (const ShapedGlyph& glyph : face_->shape(text, PIXELS).glyphs) {
    EXPECT_NE(glyph.glyph, 0u) << "at byte " << glyph.cluster;
  }
}

TEST_F(ShapingTest, LongLabelsAreCutBetweenClustersWithAnEllipsis) {
  const TextStyle style{&*face_, 15, {}};
  const std::vector<std::string> labels = {
      "ผู้ป่วยนอกแผนกอายุรกรรมที่มารับบริการซ้ำภายในเจ็ดวัน",
      "น้ำกุ้งที่ผู้ป่วยฟื้นฟูสมรรถภาพปั้มน้ำ",
      "Outpatient ผู้ป่วย 2569 ไตรมาสที่ 3 ห้องฉุกเฉิน",
  };
  for (const std::string& label : labels) {
    // The widths start too narrow for any label and end at least 3 px beyond the full width, so
    // both cut and uncut results occur.
    for (double width = 4; width < text_width(style, label) + 8; width += 5) {
      SCOPED_TRACE(label + " in " + std::to_string(width) + " px");
      const std::string cut = fit_text(style, label, width);
      if (cut == label) {
        EXPECT_LE(text_width(style, cut), width);
        continue;
      }
      const std::string_view ellipsis = "…";
      ASSERT_GE(cut.size(), ellipsis.size());
      ASSERT_EQ(cut.substr(cut.size() - ellipsis.size()), ellipsis);
      const std::string kept = cut.substr(0, cut.size() - ellipsis.size());
      EXPECT_EQ(label.compare(0, kept.size(), kept), 0) << "not a prefix";
      // The ellipsis alone may be wider than the narrowest widths, so the limit is checked only
      // when some of the label was kept.
      if (!kept.empty()) {
        EXPECT_LE(text_width(style, cut), width);
      }
      // The cut never parts a consonant from its vowels and tone marks.
      const std::vector<char32_t> rest = code_points(std::string_view(label).substr(kept.size()));
      // An ellipsis is allowed only where at least one character was dropped.
      ASSERT_FALSE(rest.empty());
      EXPECT_FALSE(is_thai_mark(rest.front()) || rest.front() == 0x0E33) << "cut before a mark";
    }
  }
}

}  // namespace
}  // namespace varnock::chart
