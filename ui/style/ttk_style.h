// The style object of the themed widgets, the named fonts and the coloured button styles.
#pragma once

#include <string>
#include <string_view>

#include "ui/tk/interp.h"
#include "ui/widgets/thai_font.h"

namespace varnock::ui {

// A handle on `ttk::style` of one interpreter. Tk keeps style settings per theme: settings made
// here apply to the theme in use when they are made.
class TtkStyle {
 public:
  explicit TtkStyle(tk::Interp& interp) : interp_(&interp) {}

  tk::Interp& interp() const { return *interp_; }

  // The name of the theme in use.
  std::string theme_use() const;
  // Puts `name` in use; throws tk::TclError when the theme does not exist.
  void theme_use(std::string_view name) const;

  // `ttk::style configure style option value ...` and `ttk::style map style option spec ...`.
  template <class... A>
  void configure(std::string_view style, const A&... options) const {
    interp_->call("ttk::style", "configure", style, options...);
  }
  template <class... A>
  void map(std::string_view style, const A&... options) const {
    interp_->call("ttk::style", "map", style, options...);
  }

 private:
  tk::Interp* interp_;
};

// Sets the four named fonts of the main window, in order. Throws tk::TclError at the first that
// cannot be configured.
void apply_named_fonts(tk::Interp& interp);

// Defines the eight coloured button styles, in order, on the theme in use. Throws tk::TclError.
void make_button_styles(const TtkStyle& style);

// Makes the rows of every tree table (ttk::treeview) as tall as their font's line spacing plus
// TABLE_ROW_MARGIN, on the theme in use. Throws tk::TclError.
void set_table_row_height(const TtkStyle& style);

// Puts the preferred theme in use, or the fallback when the preferred one does not exist. Throws
// tk::TclError when neither exists.
void use_preferred_theme(const TtkStyle& style);

// The theme the toggle switches to from `current`.
std::string_view toggled_theme(std::string_view current);

}  // namespace varnock::ui
