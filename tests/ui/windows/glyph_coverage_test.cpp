// Every character the windows can show is drawn from a real glyph of the face Windows selects for
// the program's fonts: the main window with jobs, log lines and a preview, the job editor, the
// units dialog, the login window and the settings dialog, plus the samples and the list of
// characters the program's face must map. The fixture registers the fonts as the program does at
// start. Run in a Wine prefix without font links, and (a second CTest entry) on a "PC" where
// Debian's Latin-less Noto Sans Thai is installed for all users.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "tests/ui/editors/editors_fixture.h"
#include "ui/dialogs/login_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/style/style_tables.h"
#include "util/wide_text.h"

namespace varnock::test {
namespace {

struct DcDeleter {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
struct FontDeleter {
  void operator()(HFONT font) const noexcept { DeleteObject(font); }
};
using Dc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

std::uint32_t big_endian(const std::vector<unsigned char>& data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | data.at(at + static_cast<std::size_t>(i));
  return value;
}

// A font as GDI selects it for a Tk font: the face it took and the characters it maps.
class SelectedFace {
 public:
  SelectedFace(const std::string& family, int points, bool bold)
      : dc_(CreateCompatibleDC(nullptr)) {
    const int pixels = -MulDiv(points, GetDeviceCaps(dc_.get(), LOGPIXELSY), 72);
    // As Tk on Windows asks for a font (tkWinFont.c, TkpGetFontFromAttributes).
    font_.reset(CreateFontW(pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, util::to_wide(family).c_str()));
    old_ = SelectObject(dc_.get(), font_.get());
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc_.get(), LF_FACESIZE, face);
    face_ = util::from_wide(face);
    load_supplementary_map();
  }
  SelectedFace(const SelectedFace&) = delete;
  SelectedFace& operator=(const SelectedFace&) = delete;
  ~SelectedFace() { SelectObject(dc_.get(), old_); }

  const std::string& face() const { return face_; }

  // The characters of `text` the face has no glyph for (line breaks and tabs are never drawn).
  std::set<char32_t> missing(const std::string& text) const {
    std::set<char32_t> out;
    const std::wstring wide = util::to_wide(text);
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const wchar_t unit = wide[i];
      if (unit == L'\n' || unit == L'\t' || unit == L'\r') continue;
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
        const char32_t code =
            0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
        ++i;
        if (!supplementary_.contains(code)) out.insert(code);
        continue;
      }
      WORD glyph = 0;
      if (GetGlyphIndicesW(dc_.get(), &unit, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != 1 ||
          glyph == 0xFFFF) {
        out.insert(unit);
      }
    }
    return out;
  }

 private:
  // GetGlyphIndicesW takes UTF-16 units one by one: characters beyond U+FFFF are looked up in the
  // selected face's own format-12 character map.
  void load_supplementary_map() {
    constexpr DWORD CMAP = 0x70616D63;  // 'cmap', as GetFontData takes table tags
    const DWORD size = GetFontData(dc_.get(), CMAP, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return;
    std::vector<unsigned char> data(size);
    if (GetFontData(dc_.get(), CMAP, 0, data.data(), size) != size) return;
    const std::uint32_t tables = big_endian(data, 2, 2);
    for (std::uint32_t t = 0; t < tables; ++t) {
      const std::size_t record = 4 + 8 * t;
      const std::uint32_t offset = big_endian(data, record + 4, 4);
      if (big_endian(data, offset, 2) != 12) continue;
      const std::uint32_t groups = big_endian(data, offset + 12, 4);
      for (std::uint32_t g = 0; g < groups; ++g) {
        const std::size_t at = offset + 16 + 12 * g;
        const std::uint32_t first = big_endian(data, at, 4);
        const std::uint32_t last = big_endian(data, at + 4, 4);
        for (std::uint32_t code = std::max<std::uint32_t>(first, 0x10000); code <= last; ++code) {
          supplementary_.insert(code);
        }
      }
    }
  }

  Dc dc_;
  Font font_;
  HGDIOBJ old_ = nullptr;
  std::string face_;
  std::set<char32_t> supplementary_;
};

std::string code_point(char32_t code) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(code);
  return out.str();
}

// Every listed character the program's face must map, as one text per line of the list.
std::vector<std::string> listed_characters() {
  std::ifstream in(VARNOCK_SOURCE_DIR "/scripts/windows/thai-face-coverage.txt");
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string range;
    words >> range;
    const auto dots = range.find("..");
    const char32_t first = std::stoul(range.substr(2), nullptr, 16);
    const char32_t last =
        dots == std::string::npos ? first : std::stoul(range.substr(dots + 4), nullptr, 16);
    std::wstring text;
    for (char32_t code = first; code <= last; ++code) {
      if (code > 0xFFFF) {
        text += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
        text += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        text += static_cast<wchar_t>(code);
      }
    }
    out.push_back(util::from_wide(text));
  }
  return out;
}

// What the widgets under a window show, as a flat list of font and text: labels, buttons,
// headings, table cells, tabs, text areas, entries (and their mask), lists, each with the font
// Tk draws it in (the widget's -font, else its style's, else the class's, else TkDefaultFont).
constexpr ui::tk::Script COLLECT_TEXTS = R"tcl(
proc ::varnock_style_font {style} {
  set font [ttk::style lookup $style -font]
  if {$font eq ""} { set font TkDefaultFont }
  return $font
}
proc ::varnock_shown_texts {w} {
  set out {}
  set class [winfo class $w]
  if {[catch {$w cget -font} font] || $font eq ""} {
    if {[catch {$w cget -style} style] || $style eq ""} { set style $class }
    set font [::varnock_style_font $style]
  }
  foreach option {-text -show} {
    if {![catch {$w cget $option} value] && $value ne ""} { lappend out $font $value }
  }
  switch -- $class {
    Treeview {
      set heading [::varnock_style_font Heading]
      foreach column [list #0 {*}[$w cget -columns]] {
        lappend out $heading [$w heading $column -text]
      }
      foreach item [$w children {}] {
        lappend out $font [$w item $item -text]
        foreach value [$w item $item -values] { lappend out $font $value }
      }
    }
    Text { lappend out $font [$w get 1.0 end] }
    Entry - TEntry { lappend out $font [$w get] }
    TCombobox {
      lappend out $font [$w get]
      foreach value [$w cget -values] { lappend out $font $value }
    }
    Listbox { foreach value [$w get 0 end] { lappend out $font $value } }
    TNotebook {
      foreach tab [$w tabs] { lappend out [::varnock_style_font TNotebook.Tab] [$w tab $tab -text] }
    }
  }
  foreach child [winfo children $w] { lappend out {*}[::varnock_shown_texts $child] }
  return $out
}
)tcl";

struct Shown {
  std::string window;
  std::string font;
  std::string text;
};

class GlyphCoverage : public EditorsTest {
 protected:
  // Adds what the window `path` and its children show, under the window's name.
  void collect(const std::string& window, const std::string& path) {
    interp().eval(COLLECT_TEXTS);
    const std::vector<std::string> pairs = interp().call_list("::varnock_shown_texts", path);
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
      if (!pairs[i + 1].empty()) texts_.push_back({window, pairs[i], pairs[i + 1]});
    }
  }

  // The face GDI selects for a Tk font (a named font or a description), as Tk asks for it.
  std::unique_ptr<SelectedFace> face_of(const std::string& font) {
    const std::string family = interp().call("font", "actual", font, "-family");
    const int size = std::abs(std::stoi(interp().call("font", "actual", font, "-size")));
    const bool bold = interp().call("font", "actual", font, "-weight") == "bold";
    EXPECT_EQ(family, ui::THAI_FONT_FAMILY) << font;
    auto face = std::make_unique<SelectedFace>(family, size, bold);
    EXPECT_EQ(face->face(), ui::THAI_FONT_FAMILY) << font << ": GDI selected another face";
    return face;
  }

  std::vector<Shown> texts_;
};

TEST_F(GlyphCoverage, EveryTextTheWindowsShowHasGlyphsInTheSelectedFace) {
  ASSERT_EQ(program_faces(), 2)
      << "the program's fonts/ beside the test program: scripts/build-windows";

  open_window(document_with_jobs(config::Json::parse(R"([
    {"name": "ยอดผู้ป่วย OPD", "unit": "ห้องฉุกเฉิน", "days": ["จันทร์", "พุธ"],
     "times": ["08:30", "*"], "message": "📊 รายงาน {count} ราย\\n• {hn} {name} {amount:,.2f} บาท 🏥",
     "sql": "SELECT hn, vstdate FROM ovst WHERE vstdate = CURDATE() -- วันนี้"},
    {"name": "Stock (คลังยา) – 2026 💊", "days": ["ศุกร์"], "times": ["17:45"], "enabled": false}
  ])")));
  // Log lines with their time stamps, as the program writes them.
  for (const char* line :
       {"[ยอดผู้ป่วย OPD] ส่งแล้ว (350/350 แถว) → ห้องฉุกเฉิน", "พรีวิว 200/1,234 แถว", "เปลี่ยนธีมเป็น clam",
        "[Stock] ผิดพลาด: (1045) Access denied for user 'report'@'10.0.0.5'"}) {
    app().logmsg(line);
  }
  // A preview with digits, Latin letters and punctuation.
  app()._show_preview(Rows{
      {{"hn", std::string("000123")},
       {"name", std::string("Somchai ใจดี “VIP” – ß é ü")},
       {"amount", Decimal{"1234.50"}},
       {"visit", DateTime{{2026, 12, 15}, 8, 30, 5, 0}},
       {"note",
        std::string("€5 … ½ ° © ® ± × ÷ ¿ ¡ ~ ^ ` | \\ @ # $ % & * _ + = < > ? ! ; : \" '")}},
      {{"hn", std::int64_t{-42}},
       {"name", Null{}},
       {"amount", 3.25},
       {"visit", Date{2026, 1, 31}},
       {"note", std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789")}},
  });
  ASSERT_TRUE(run_until([&] { return !preview_rows().empty() && log_lines().size() >= 4; }));
  collect("main window", ".");

  select_row("0");
  press(EDIT);
  collect("job editor", editor().path());
  editor().destroy();
  press(SET_TG);
  collect("units dialog", units().path());
  units().destroy();

  config::Document cfg;
  ui::LoginDialog login(
      interp(), ".", cfg, [] {}, shell::login_services(interp()));
  type(login.ent_user(), "admin.Report-01");
  type(login.ent_pass(), "secret");
  update();
  collect("login window", login.path());
  ui::SettingsDialog settings(interp(), login.path(), cfg);
  update();
  collect("settings dialog", settings.path());

  // Each face must map the whole list, whichever text it draws.
  const std::string button_font =
      interp().call("ttk::style", "lookup", ui::BUTTON_STYLES[0].name, "-font");
  for (const std::string& font : {std::string("TkDefaultFont"), button_font}) {
    for (const std::string& characters : listed_characters()) {
      texts_.push_back({"list", font, characters});
    }
  }

  std::map<std::string, std::vector<const Shown*>> by_font;
  for (const Shown& shown : texts_) by_font[shown.font].push_back(&shown);
  std::set<char32_t> distinct;
  for (const auto& [font, shown_texts] : by_font) {
    const std::unique_ptr<SelectedFace> face = face_of(font);
    std::map<std::string, std::set<char32_t>> missing_by_window;
    for (const Shown* shown : shown_texts) {
      for (char32_t code : face->missing(shown->text))
        missing_by_window[shown->window].insert(code);
      for (wchar_t unit : util::to_wide(shown->text)) distinct.insert(unit);
    }
    for (const auto& [window, codes] : missing_by_window) {
      std::string list;
      for (char32_t code : codes) list += " " + code_point(code);
      ADD_FAILURE() << "in " << font << ", the " << window
                    << " shows characters without a glyph:" << list;
    }
  }
  std::cout << texts_.size() << " texts in " << by_font.size() << " fonts, " << distinct.size()
            << " distinct UTF-16 units checked\n";
}

}  // namespace
}  // namespace varnock::test
