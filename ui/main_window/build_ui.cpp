// The main window's widgets, laid out from the tables of layout.h.
#include <algorithm>
#include <utility>

#include "ui/main_window/layout.h"
#include "ui/main_window/varnock_app.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/screen_length.h"

namespace varnock::ui {
namespace {

using Action = void (VarnockApp::*)();

constexpr std::array<std::pair<BarAction, Action>, 9> BAR_ACTIONS = {{
    {BarAction::add_job, &VarnockApp::add_job_dialog},
    {BarAction::edit_job, &VarnockApp::edit_selected_job},
    {BarAction::delete_job, &VarnockApp::delete_selected_job},
    {BarAction::telegram_settings, &VarnockApp::edit_global_settings},
    {BarAction::toggle_theme, &VarnockApp::toggle_theme},
    {BarAction::save_all, &VarnockApp::save_all},
    {BarAction::reschedule, &VarnockApp::reschedule_all},
    {BarAction::preview_sql, &VarnockApp::preview_sql_current},
    {BarAction::run_now, &VarnockApp::run_selected_job_now},
}};

Action member_for(BarAction action) {
  for (const auto& [key, member] : BAR_ACTIONS) {
    if (key == action) return member;
  }
  return nullptr;
}

// -padx {left right} -pady {top bottom}, on this screen.
tk::Obj pad_x(const ScreenLength& px, const Margin& m) {
  return px.pair(m.left, m.right);
}
tk::Obj pad_y(const ScreenLength& px, const Margin& m) {
  return px.pair(m.top, m.bottom);
}

// A labelled frame holding one text area that fills it; gives the text area's path.
std::string add_editor(tk::Interp& root, const std::string& frame, std::string_view title,
                       const Margin& margin, int lines, std::string_view wrap) {
  const ScreenLength px(root);
  root.call("ttk::labelframe", frame, "-text", title);
  root.call("pack", frame, "-fill", "both", "-expand", 1, "-padx", pad_x(px, margin), "-pady",
            pad_y(px, margin));
  const std::string text = frame + ".text";
  root.call("text", text, "-height", lines, "-wrap", wrap);
  root.call("pack", text, "-fill", "both", "-expand", 1, "-padx", pad_x(px, ALL_6), "-pady",
            pad_y(px, ALL_6));
  return text;
}

}  // namespace

void VarnockApp::_build_ui() {
  // The log pane and the bar above it are packed first, from the bottom: when the window has less
  // height than the panes ask for (a laptop screen, a maximised window), the panes shrink and the
  // log keeps its lines.
  const ScreenLength px(root);
  log = ".log";
  root.call("text", log, "-height", LOG_PANE_LINES, "-state", "disabled");
  root.call("pack", log, "-side", "bottom", "-fill", "x", "-padx", pad_x(px, SIDES_6_BELOW_6),
            "-pady", pad_y(px, SIDES_6_BELOW_6));

  // The status line: the selected job's last run, in its own words. Its requested width stays
  // small so a long line never widens the window; it wraps at the width it is given instead.
  bottom_bar_ = ".bottom_bar";
  root.call("ttk::frame", bottom_bar_);
  root.call("pack", bottom_bar_, "-side", "bottom", "-fill", "x");
  status = bottom_bar_ + ".status";
  root.call("ttk::label", status, "-anchor", "w", "-justify", "left", "-width", 1);
  root.call("pack", status, "-fill", "x", "-padx", pad_x(px, STATUS_MARGIN), "-pady",
            pad_y(px, STATUS_MARGIN));
  root.bind(
      status, "<Configure>",
      [this](const tk::Args& args) { root.call(status, "configure", "-wraplength", args.at(0)); },
      {"%w"});

  main_pane = ".main_pane";
  root.call("ttk::panedwindow", main_pane, "-orient", "horizontal");
  root.call("pack", main_pane, "-fill", "both", "-expand", 1);

  const std::string left = main_pane + ".left";
  root.call("ttk::frame", left);
  root.call(main_pane, "add", left, "-weight", LEFT_PART_WEIGHT);
  _build_job_side(left);

  // Closing while reports are being sent asks first.
  root.call("wm", "protocol", ".", "WM_DELETE_WINDOW", _command([this] { on_close_request(); }));

  const std::string right = main_pane + ".right";
  root.call("ttk::panedwindow", right, "-orient", "vertical");
  root.call(main_pane, "add", right, "-weight", RIGHT_PART_WEIGHT);
  _build_editor_side(right);
}

void VarnockApp::_build_job_side(const std::string& parent) {
  const ScreenLength px(root);
  tree = parent + ".tree";
  std::vector<std::string> ids;
  for (const JobColumn& column : JOB_COLUMNS) ids.emplace_back(column.id);
  root.call("ttk::treeview", tree, "-columns", ids, "-show", "headings", "-height", JOB_TABLE_ROWS);
  for (const JobColumn& column : JOB_COLUMNS) {
    root.call(tree, "heading", column.id, "-text", column.heading);
    root.call(tree, "column", column.id, "-width", px(column.width), "-anchor", column.anchor);
  }
  root.call(tree, "tag", "configure", FAILED_ROW_TAG, "-foreground", FAILED_ROW_FOREGROUND,
            "-background", FAILED_ROW_BACKGROUND);
  root.bind(tree, "<<TreeviewSelect>>", [this] { on_tree_select(); });
  root.bind(tree, "<Configure>",
            [this](const tk::Args& args) { _fit_job_columns(std::stoi(args.at(0))); }, {"%w"});

  // The bar is packed before the table, from the bottom, so a short window takes rows from the
  // table and never a button.
  const std::string bar = parent + ".bar";
  root.call("ttk::frame", bar);
  root.call("pack", bar, "-side", "bottom", "-fill", "x", "-padx", pad_x(px, SIDES_6_BELOW_6),
            "-pady", pad_y(px, SIDES_6_BELOW_6));
  root.call("pack", tree, "-fill", "both", "-expand", 1, "-padx", pad_x(px, ALL_6), "-pady",
            pad_y(px, ALL_6));
  for (std::size_t i = 0; i < BAR_BUTTONS.size(); ++i) {
    const BarButton& button = BAR_BUTTONS[i];
    const std::string path = bar + ".b" + std::to_string(i + 1);
    const Action member = member_for(button.action);
    // A designed width too narrow for its label in the font in use gives way to the label.
    root.call("ttk::button", path, "-text", button.label, "-style", button.style, "-width",
              label_fitting_width(root, button.style, button.label, button.width), "-command",
              _command([this, member] { (this->*member)(); }));
    root.call("pack", path, "-side", "left", "-padx", pad_x(px, button.margin), "-pady",
              pad_y(px, button.margin));
    if (button.action == BarAction::add_job) btn_add = path;
    if (button.action == BarAction::edit_job) btn_edit = path;
  }
}

void VarnockApp::_fit_job_columns(int table_width) {
  // Tk 8.6 never narrows a table's columns: in a table narrower than their designed widths (the
  // left pane on a laptop screen) the last ones fall off its edge. There each column first keeps
  // its heading whole (measured: the heading font and the designed widths need not grow alike),
  // and the rest of the width is shared out in proportion to what each designed width asks beyond
  // that. Once the table is wide enough, Tk's own stretching
  // takes over from whatever widths the columns have.
  const int available = table_width - JOB_TABLE_FRAME;
  if (available <= 0) return;
  std::string font = root.call("ttk::style", "lookup", "Heading", "-font");
  if (font.empty()) font = "TkHeadingFont";
  const ScreenLength px(root);
  std::array<int, JOB_COLUMNS.size()> least{};
  std::array<int, JOB_COLUMNS.size()> wanted{};
  int least_total = 0;
  int wanted_total = 0;
  for (std::size_t i = 0; i < JOB_COLUMNS.size(); ++i) {
    least[i] = std::stoi(root.call("font", "measure", font, JOB_COLUMNS[i].heading)) +
               px(JOB_HEADING_MARGIN);
    wanted[i] = std::max(least[i], px(JOB_COLUMNS[i].width));
    least_total += least[i];
    wanted_total += wanted[i];
  }
  if (available >= wanted_total) return;
  // Too narrow even for the headings: every column gives up its share alike.
  const bool headings_fit = available >= least_total;
  const int spare = headings_fit ? available - least_total : available;
  const int spare_of = headings_fit ? wanted_total - least_total : wanted_total;
  for (std::size_t i = 0; i < JOB_COLUMNS.size(); ++i) {
    const int asks = headings_fit ? wanted[i] - least[i] : wanted[i];
    const int width = (headings_fit ? least[i] : 0) + asks * spare / std::max(spare_of, 1);
    root.call(tree, "column", JOB_COLUMNS[i].id, "-width", width);
  }
}

void VarnockApp::_build_editor_side(const std::string& parent) {
  const ScreenLength px(root);
  const std::string top = parent + ".top";
  root.call("ttk::frame", top);
  root.call(parent, "add", top, "-weight", EDITORS_WEIGHT);

  txt_msg = add_editor(root, top + ".msg", TEMPLATE_FRAME_TITLE, TEMPLATE_FRAME_MARGIN,
                       TEMPLATE_EDITOR_LINES, "word");
  txt_sql =
      add_editor(root, top + ".sql", SQL_FRAME_TITLE, SQL_FRAME_MARGIN, SQL_EDITOR_LINES, "none");

  const std::string bottom = parent + ".bottom";
  root.call("ttk::frame", bottom);
  root.call(parent, "add", bottom, "-weight", PREVIEW_WEIGHT);
  const std::string label = bottom + ".label";
  root.call("ttk::label", label, "-text", PREVIEW_LABEL);
  root.call("pack", label, "-anchor", "w", "-padx", pad_x(px, PREVIEW_LABEL_MARGIN), "-pady",
            pad_y(px, PREVIEW_LABEL_MARGIN));
  preview = bottom + ".preview";
  root.call("ttk::treeview", preview, "-show", "headings", "-height", PREVIEW_ROWS);
  root.call("pack", preview, "-fill", "both", "-expand", 1, "-padx", pad_x(px, ALL_6), "-pady",
            pad_y(px, ALL_6));
}

}  // namespace varnock::ui
