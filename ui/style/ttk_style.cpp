/*
 * Sets up fonts, theme, button colours and table row height through Tk's named fonts and
 * ttk::style. ttk keeps style settings per theme, so the theme is chosen before buttons and rows
 * are styled, and the row height also needs the fonts set first.
 */
#include "ui/style/ttk_style.h"

#include "ui/style/style_tables.h"
#include "ui/widgets/screen_length.h"

namespace varnock::ui {

std::string TtkStyle::theme_use() const {
  return interp_->call("ttk::style", "theme", "use");
}

void TtkStyle::theme_use(std::string_view name) const {
  interp_->call("ttk::style", "theme", "use", name);
}

void apply_named_fonts(tk::Interp& interp) {
  const std::string family = thai_font_family(interp);
  for (const NamedFontSetting& font : MAIN_WINDOW_FONTS) {
    if (font.weight.empty()) {
      // Tk rejects an empty -weight, so the option is left out and the font keeps its weight.
      interp.call("font", "configure", font.name, "-family", family, "-size", font.size);
    } else {
      interp.call("font", "configure", font.name, "-family", family, "-size", font.size, "-weight",
                  font.weight);
    }
  }
}

void make_button_styles(const TtkStyle& style) {
  const std::string family = thai_font_family(style.interp());
  const ScreenLength px(style.interp());
  for (const ButtonStyle& button : BUTTON_STYLES) {
    const std::string_view colour = button.colour;
    // The font goes in as a list so that a family name with spaces stays one element.
    style.configure(button.name, "-background", colour, "-foreground", BUTTON_FOREGROUND,
                    "-bordercolor", colour, "-focusthickness", BUTTON_FOCUS_THICKNESS,
                    "-focuscolor", colour, "-padding", px.pair(BUTTON_PADDING_X, BUTTON_PADDING_Y),
                    "-font", tk::make_list(family, BUTTON_FONT_SIZE, BUTTON_FONT_WEIGHT));
    // Without this map, the state colours of the parent TButton would replace the button's own
    // under the pointer.
    style.map(button.name, "-background", tk::make_list("active", colour, "hover", colour),
              "-foreground", tk::make_list("disabled", BUTTON_DISABLED_FOREGROUND), "-bordercolor",
              tk::make_list("focus", colour));
  }
}

void set_table_row_height(const TtkStyle& style) {
  tk::Interp& interp = style.interp();
  std::string font = interp.call("ttk::style", "lookup", "Treeview", "-font");
  if (font.empty()) font = "TkDefaultFont";
  const int line_spacing = std::stoi(interp.call("font", "metrics", font, "-linespace"));
  // A line spacing of 17 and a margin scaled to 4 pixels give rows of 21.
  style.configure("Treeview", "-rowheight", line_spacing + ScreenLength(interp)(TABLE_ROW_MARGIN));
}

void use_preferred_theme(const TtkStyle& style) {
  try {
    style.theme_use(PREFERRED_THEME);
  } catch (const tk::TclError&) {
    // A failure here reaches the caller.
    style.theme_use(FALLBACK_THEME);
  }
}

std::string_view toggled_theme(std::string_view current) {
  // Any theme but "vista" leads to "vista", so "default" does too.
  return current == PREFERRED_THEME ? FALLBACK_THEME : PREFERRED_THEME;
}

}  // namespace varnock::ui
