// The visual style as data: named fonts, themes and the coloured button styles.
#pragma once

#include <array>
#include <string_view>

namespace varnock::ui {

// The Thai family the design names. Tk on X11 draws glyph by glyph without OpenType mark
// placement, which drops stacked tone marks with this family, so X11 uses a TLWG family that
// places its marks itself; emoji then come from Symbola through fontconfig's fallback.
inline constexpr std::string_view THAI_FONT_FAMILY = "Noto Sans Thai";
inline constexpr std::string_view X11_THAI_FONT_FAMILY = "Loma";

struct NamedFontSetting {
  std::string_view name;
  int size;                 // points
  std::string_view weight;  // empty: left as it is
};

// Configured in this order; every family is the Thai family.
inline constexpr std::array<NamedFontSetting, 4> MAIN_WINDOW_FONTS = {{
    {"TkDefaultFont", 10, ""},
    {"TkTextFont", 10, ""},
    {"TkFixedFont", 10, ""},
    {"TkHeadingFont", 11, "bold"},
}};

inline constexpr std::string_view PREFERRED_THEME = "vista";
inline constexpr std::string_view FALLBACK_THEME = "clam";

struct ButtonStyle {
  std::string_view name;
  std::string_view colour;
};

// Defined in this order, each derived from "TButton" by its name.
inline constexpr std::array<ButtonStyle, 8> BUTTON_STYLES = {{
    {"Primary.TButton", "#0d6efd"},
    {"Success.TButton", "#198754"},
    {"Warning.TButton", "#ffc107"},
    {"Danger.TButton", "#dc3545"},
    {"Info.TButton", "#0dcaf0"},
    {"Secondary.TButton", "#6c757d"},
    {"Light.TButton", "#f8f9fa"},
    {"Dark.TButton", "#212529"},
}};

// Black text on every colour, the dark ones included.
inline constexpr std::string_view BUTTON_FOREGROUND = "#000000";
inline constexpr std::string_view BUTTON_DISABLED_FOREGROUND = "#aaaaaa";
inline constexpr int BUTTON_FOCUS_THICKNESS = 1;
inline constexpr int BUTTON_PADDING_X = 10;
inline constexpr int BUTTON_PADDING_Y = 4;
inline constexpr int BUTTON_FONT_SIZE = 10;
inline constexpr std::string_view BUTTON_FONT_WEIGHT = "bold";

// Pixels added to the font's line spacing for a table row: Thai vowels and tone marks above and
// below the line then stay inside the row and its selection band.
inline constexpr int TABLE_ROW_MARGIN = 4;

}  // namespace varnock::ui
