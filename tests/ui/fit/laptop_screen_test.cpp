// What a user sees on a screen with a window manager: the real main window, its job editor and
// units dialog, the login window, the settings dialog, the user editor and a message box, measured
// with winfo after the window manager has placed them. The screen is the laptop's 1366x768 at
// 96 DPI, or the display that VARNOCK_TEST_SCREEN_DIR names (a size and a DPI of display scaling,
// tests/CMakeLists.txt); under Wine the DPI is the prefix's (scripts/windows/wine-prefix).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/defaults.h"
#include "jobs/run_history.h"
#include "tests/support/platform_look.h"
#include "tests/support/real_message_box.h"
#include "tests/ui/editors/editors_fixture.h"
#include "tests/ui/main_window/tk_made_png.h"
#include "ui/dialogs/login_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main_window/chart_window.h"
#include "ui/main_window/layout.h"
#include "ui/tk/message_box.h"
#include "ui/widgets/screen_length.h"

namespace varnock::test {
namespace {

using config::Json;

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};

// Thai with marks above and below the line ("ฉุ", "ที่", "กุ้ง") in every table.
Json thai_jobs() {
  Json jobs = Json::array();
  for (int i = 0; i < 24; ++i) {
    jobs.push_back({{"name", "ห้องฉุกเฉิน ที่ตั้งกุ้ง " + std::to_string(i)},
                    {"days", Json::array({"จันทร์", "พฤหัสบดี"})},
                    {"times", Json::array({"08:30"})},
                    {"unit", "ฉุกเฉิน"},
                    {"message", "📊 รายงาน {n}"},
                    {"sql", "SELECT 1 AS n"}});
  }
  Json document = document_with_jobs(jobs);
  document["telegram_list"] =
      Json::array({{{"unit", "ฉุกเฉิน"}, {"bot_token", "1:x"}, {"chat_id", "-1"}},
                   {{"unit", "ผู้ป่วยในตึกสูติกรรม"}, {"bot_token", ""}, {"chat_id", "-2"}}});
  return document;
}

class LaptopScreenTest : public EditorsTest {
 protected:
  LaptopScreenTest()
      : EditorsTest(screen_options()),
        px(interp()),
        screen_width(number(".", "screenwidth")),
        screen_height(number(".", "screenheight")) {
    RecordProperty("screen", std::to_string(screen_width) + "x" + std::to_string(screen_height) +
                                 "@" + interp().call("expr", "round([tk scaling] * 72)"));
  }

  static TkHarness::Options screen_options() {
    TkHarness::Options options;
    options.root_geometry = nullptr;  // sized by the program and the window manager, as for a user
    const char* screen = std::getenv("VARNOCK_TEST_SCREEN_DIR");
    options.display_dir =
        screen != nullptr && *screen != '\0' ? screen : VARNOCK_TEST_XVFB_LAPTOP_DIR;
    return options;
  }

  // Designed pixels (96 DPI) on this screen.
  const ui::ScreenLength px;
  const int screen_width;
  const int screen_height;

  int number(const std::string& window, const char* what) {
    return std::stoi(interp().call("winfo", what, window));
  }
  // Where the widget lies on the screen.
  Box box(const std::string& widget) {
    return {number(widget, "rootx"), number(widget, "rooty"), number(widget, "width"),
            number(widget, "height")};
  }
  // Runs the event loop until `window` is mapped and has kept its place and size for a while, and
  // so have the widgets `inside` it: the window manager has done with it and Tk has laid it out.
  void settle(const std::string& window, const std::vector<std::string>& inside = {}) {
    std::string last;
    auto since = std::chrono::steady_clock::now();
    const bool settled = run_until([&] {
      if (interp().call("winfo", "ismapped", window) != "1") {
        last.clear();
        return false;
      }
      std::string now = interp().call("winfo", "geometry", window) + "@" +
                        interp().call("winfo", "rootx", window) + "," +
                        interp().call("winfo", "rooty", window);
      for (const std::string& widget : inside)
        now += " " + interp().call("winfo", "geometry", widget);
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
        return false;
      }
      return !now.empty() &&
             std::chrono::steady_clock::now() - since > std::chrono::milliseconds(400);
    });
    ASSERT_TRUE(settled) << window << " did not settle";
  }
  // Gives the main window this size, as a user dragging its edge, and waits until Tk has laid it
  // out for it: the log, packed at the bottom, ends at the window's bottom edge (less its pad),
  // and the bar's buttons lie inside the window.
  // Under Wine on an X window manager, which answers a restore or a resize later and now and then
  // with an older size, Tk's Windows code can keep the window at the new size with the panes
  // still laid out for the old one, until the next resize (seen on a busy machine only, about one
  // run in five; never on Linux). A real PC sizes a window at once, which Wine cannot show. The
  // size is then given again, by way of a pixel less, as a user would drag the edge again; a
  // layout that is wrong at this height stays wrong and fails below.
  void resize_main_window(int width, int height) {
    const std::string log = app().log;
    const std::vector<std::string> pad = interp().call_list(
        "lindex", interp().call("dict", "get", interp().call("pack", "info", log), "-pady"));
    const int pad_below = pad.empty() ? 0 : std::stoi(pad.back());
    const auto laid_out = [&] {
      if (number(".", "height") != height ||
          number(log, "y") + number(log, "height") + pad_below != height)
        return false;
      for (const std::string& button : bar_buttons())
        if (box(button).bottom() > box(".").bottom()) return false;
      return true;
    };
    std::vector<std::string> inside = bar_buttons();
    inside.push_back(log);
    const auto give = [&](int h) {
      interp().call("wm", "geometry", ".",
                    std::to_string(width) + "x" + std::to_string(h) + "+0+0");
      settle(".", inside);
    };
    give(height);
    for (int again = 0; again < 4 && !laid_out(); ++again) {
      give(height - 1);
      give(height);
    }
  }
  // X11 has no "zoomed" state: its window managers maximise through an attribute.
  bool maximised() {
    if (LOOK.maximised_state == "zoomed") return interp().call("wm", "state", ".") == "zoomed";
    return interp().call("wm", "attributes", ".", "-zoomed") == "1";
  }
  void unmaximise() {
    if (LOOK.maximised_state == "zoomed") {
      interp().call("wm", "state", ".", "normal");
    } else {
      interp().call("wm", "attributes", ".", "-zoomed", 0);
    }
  }
  // The main window, maximised by the window manager.
  void open_maximised() {
    open_window(thai_jobs());
    // As long as a user would wait for it on a busy machine.
    ASSERT_TRUE(run_until([&] { return maximised(); }, std::chrono::seconds(30)));
    settle(".");
  }

  // Whole on the screen and not covered by anything: a click in its middle reaches it.
  void expect_whole_on_screen(const std::string& widget) {
    SCOPED_TRACE(widget);
    ASSERT_EQ(interp().call("winfo", "ismapped", widget), "1");
    const Box b = box(widget);
    EXPECT_GT(b.width, 1);
    EXPECT_GT(b.height, 1);
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.right(), screen_width);
    EXPECT_LE(b.bottom(), screen_height);
    EXPECT_EQ(interp().call("winfo", "containing", b.x + b.width / 2, b.y + b.height / 2), widget);
  }

  // The font a ttk widget draws its text in.
  std::string font_of(const std::string& widget) {
    std::string font;
    if (interp().call("winfo", "class", widget) == "TLabel")
      font = interp().call(widget, "cget", "-font");
    if (font.empty()) {
      std::string style = interp().call(widget, "cget", "-style");
      if (style.empty()) style = interp().call("winfo", "class", widget);
      font = interp().call("ttk::style", "lookup", style, "-font");
    }
    return font.empty() ? "TkDefaultFont" : font;
  }
  // The width of the longest line of `text` in `font`.
  int text_width(const std::string& font, const std::string& text) {
    int widest = 0;
    for (const std::string& line : interp().call_list("split", text, "\n"))
      widest = std::max(widest, std::stoi(interp().call("font", "measure", font, line)));
    return widest;
  }
  // Every widget under `parent` that belongs to the same top-level window.
  void collect(const std::string& parent, std::vector<std::string>& into) {
    for (const std::string& child : interp().call_list("winfo", "children", parent)) {
      if (interp().call("winfo", "toplevel", child) != child) {
        into.push_back(child);
        collect(child, into);
      }
    }
  }

  // The window lies on the screen with its frame, and nothing in it is cut: every button, check
  // box and label has the room it asks for inside the window, shows its text whole (measured in
  // its font), and a click in a button's middle reaches it.
  void expect_window_whole(const std::string& window) {
    SCOPED_TRACE(window);
    const Box outer = box(window);
    EXPECT_GE(outer.x, 0);
    EXPECT_GE(outer.y, 0);
    EXPECT_LE(outer.right(), screen_width);
    EXPECT_LE(outer.bottom(), screen_height);
    const std::string geometry = interp().call("wm", "geometry", window);
    EXPECT_EQ(geometry.find("+-"), std::string::npos) << geometry;
    std::vector<std::string> widgets;
    collect(window, widgets);
    for (const std::string& widget : widgets) {
      if (interp().call("winfo", "ismapped", widget) != "1") continue;
      const std::string kind = interp().call("winfo", "class", widget);
      const bool button = kind == "TButton" || kind == "TCheckbutton" || kind == "TRadiobutton";
      if (!button && kind != "TLabel" && kind != "TEntry" && kind != "TCombobox" &&
          kind != "Text" && kind != "Treeview" && kind != "Listbox")
        continue;
      SCOPED_TRACE(widget);
      const Box b = box(widget);
      EXPECT_GE(b.x, outer.x);
      EXPECT_GE(b.y, outer.y);
      EXPECT_LE(b.right(), outer.right());
      EXPECT_LE(b.bottom(), outer.bottom());
      if (!button && kind != "TLabel") continue;
      EXPECT_GE(b.height, number(widget, "reqheight"));
      const std::string text = interp().call(widget, "cget", "-text");
      const bool wraps = kind == "TLabel" && interp().call(widget, "cget", "-wraplength") != "0" &&
                         !interp().call(widget, "cget", "-wraplength").empty();
      if (!wraps) {
        EXPECT_GE(b.width, number(widget, "reqwidth"));
        EXPECT_GE(b.width, text_width(font_of(widget), text)) << text;
      }
      if (button) {
        EXPECT_EQ(interp().call("winfo", "containing", b.x + b.width / 2, b.y + b.height / 2),
                  widget);
      }
    }
  }

  // The log pane shows its six lines when it has the height it asks for.
  void expect_six_log_lines() {
    EXPECT_GE(number(app().log, "height"), number(app().log, "reqheight"));
    const int line = std::stoi(
        interp().call("font", "metrics", interp().call(app().log, "cget", "-font"), "-linespace"));
    EXPECT_GE(number(app().log, "height"), ui::LOG_PANE_LINES * line);
  }

  // The first label under `window` showing `text`, or empty.
  std::string label_with_text(const std::string& window, const std::string& text) {
    for (const std::string& child : interp().call_list("winfo", "children", window)) {
      if (interp().call("winfo", "class", child) == "TLabel" &&
          interp().call(child, "cget", "-text") == text) {
        return child;
      }
      if (std::string found = label_with_text(child, text); !found.empty()) return found;
    }
    return {};
  }
  // The label has the width its text asks for, and what is packed to its right starts after it.
  void expect_label_whole(const std::string& window, const std::string& text) {
    SCOPED_TRACE(text);
    const std::string label = label_with_text(window, text);
    ASSERT_FALSE(label.empty());
    expect_whole_on_screen(label);
    EXPECT_GE(number(label, "width"), number(label, "reqwidth"));
    const std::vector<std::string> row =
        interp().call_list("pack", "slaves", interp().call("winfo", "parent", label));
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      if (row[i] == label && interp().call("dict", "get", interp().call_obj("pack", "info", label),
                                           "-side") == "left") {
        EXPECT_LE(box(label).right(), box(row[i + 1]).x) << row[i + 1];
      }
    }
  }

  std::vector<std::string> bar_buttons() {
    return interp().call_list("pack", "slaves", app().btn_add.substr(0, app().btn_add.rfind('.')));
  }

  // The height of the row `id` of a tree table, and the line spacing of the font its rows use.
  int row_height(const std::string& tree, const std::string& id) {
    const std::vector<std::string> bbox = interp().call_list(tree, "bbox", id);
    return bbox.size() == 4 ? std::stoi(bbox[3]) : 0;
  }
  int row_line_spacing() {
    std::string font = interp().call("ttk::style", "lookup", "Treeview", "-font");
    if (font.empty()) font = "TkDefaultFont";
    return std::stoi(interp().call("font", "metrics", font, "-linespace"));
  }
};

TEST_F(LaptopScreenTest, TheMaximisedMainWindowShowsEveryPartOnTheScreen) {
  open_maximised();
  const Box window = box(".");
  EXPECT_LE(window.right(), screen_width);
  EXPECT_LE(window.bottom(), screen_height);
  for (const std::string& widget :
       {app().tree, app().txt_msg, app().txt_sql, app().preview, app().log})
    expect_whole_on_screen(widget);
  for (const std::string& button : bar_buttons()) {
    expect_whole_on_screen(button);
    // The left pane is wide enough for the whole bar: no button is squeezed or cut by the sash.
    EXPECT_GE(number(button, "width"), number(button, "reqwidth"));
    EXPECT_LE(box(button).right(), box(app().tree).right() + 6);
  }
  expect_six_log_lines();
  expect_label_whole(".", std::string(ui::PREVIEW_LABEL));
  expect_window_whole(".");
  // Every column of the job table shows with its heading whole, the last ("ล่าสุด") inside it.
  int right = 0;
  for (const ui::JobColumn& column : ui::JOB_COLUMNS) {
    SCOPED_TRACE(column.id);
    const std::vector<std::string> cell = interp().call_list(app().tree, "bbox", "0", column.id);
    ASSERT_EQ(cell.size(), 4u);
    EXPECT_GE(std::stoi(cell[2]), heading_width(std::string(column.heading)));
    right = std::stoi(cell[0]) + std::stoi(cell[2]);
  }
  EXPECT_LE(right, number(app().tree, "width"));
}

TEST_F(LaptopScreenTest, TheLastRunColumnShowsTheHistoryWholeAndMarksAFailedRow) {
  open_maximised();
  const jobs::ScheduleZone& zone = *app().scheduler->zone();
  const auto today = zone.wall_time(std::chrono::system_clock::now()).date;
  jobs::RunRecord sent;
  sent.job = "ห้องฉุกเฉิน ที่ตั้งกุ้ง 0";
  sent.fire_time = sent.started = zone.instant(today, 8, 30);
  sent.outcome = jobs::RunOutcome::sent;
  sent.line = "[ห้องฉุกเฉิน ที่ตั้งกุ้ง 0] ส่งสำเร็จ";
  jobs::RunRecord cut = sent;
  cut.job = "ห้องฉุกเฉิน ที่ตั้งกุ้ง 1";
  // The widest cell: another day's run, cut short.
  cut.fire_time = cut.started = zone.instant(today - std::chrono::days(1), 17, 45);
  cut.outcome = jobs::RunOutcome::cut_short;
  cut.line = "[ห้องฉุกเฉิน ที่ตั้งกุ้ง 1] ส่งไม่ครบ: 1/2 ข้อความ";
  app()._restore_last_runs(jobs::read_run_history(jobs::run_history_line(sent) + "\n" +
                                                  jobs::run_history_line(cut) + "\n"));
  update();

  EXPECT_EQ(interp().call(app().tree, "set", "0", "last_run"), "08:30 ✓ ส่งแล้ว");
  EXPECT_EQ(interp().call_list(app().tree, "tag", "has", ui::FAILED_ROW_TAG),
            std::vector<std::string>{"1"});
  // The cells' text fits their column.
  for (const char* id : {"0", "1"}) {
    SCOPED_TRACE(id);
    const std::vector<std::string> cell = interp().call_list(app().tree, "bbox", id, "last_run");
    ASSERT_EQ(cell.size(), 4u);
    std::string font = interp().call("ttk::style", "lookup", "Treeview", "-font");
    if (font.empty()) font = "TkDefaultFont";
    const int text = std::stoi(
        interp().call("font", "measure", font, interp().call(app().tree, "set", id, "last_run")));
    EXPECT_GE(std::stoi(cell[2]), text);
    EXPECT_LE(std::stoi(cell[0]) + std::stoi(cell[2]), number(app().tree, "width"));
  }
  select_row("1");
  expect_label_whole(".", cut.line);
}

TEST_F(LaptopScreenTest, AtEveryHeightFrom600TheLogAndTheButtonBarStayWhole) {
  open_maximised();
  // The heights at 96 DPI, grown with the screen's scaling as far as the screen holds them, and
  // the screen's own height less the frame's (a window the user made as tall as it goes).
  // The geometry's position is the frame's corner; below the inside the frame is as thick as at
  // its left side.
  const std::vector<std::string> geometry =
      interp().call_list("split", interp().call("wm", "geometry", "."), "x+");
  ASSERT_EQ(geometry.size(), 4u);
  const int side = number(".", "rootx") - std::stoi(geometry[2]);
  const int title = number(".", "rooty") - std::stoi(geometry[3]);
  const int tallest = screen_height - title - side;
  std::vector<int> heights;
  for (const int designed : {600, 640, 700, 740})
    if (px(designed) < tallest) heights.push_back(px(designed));
  heights.push_back(tallest);
  const int width = std::min(px(1300), screen_width - 16);
  unmaximise();
  settle(".");
  for (const int height : heights) {
    SCOPED_TRACE(height);
    resize_main_window(width, height);
    ASSERT_EQ(number(".", "height"), height);
    expect_six_log_lines();
    for (const std::string& button : bar_buttons()) {
      expect_whole_on_screen(button);
      EXPECT_LE(box(button).bottom(), box(".").bottom());
      // Not squeezed: the bar gives each button the room it asks for.
      EXPECT_GE(number(button, "height"), number(button, "reqheight"));
    }
    EXPECT_LE(box(app().log).bottom(), box(".").bottom());
  }
}

TEST_F(LaptopScreenTest, BarLabelsAreNeverCut) {
  open_maximised();
  for (const std::string& button : bar_buttons()) {
    SCOPED_TRACE(interp().call(button, "cget", "-text"));
    std::string font =
        interp().call("ttk::style", "lookup", interp().call(button, "cget", "-style"), "-font");
    const int label =
        std::stoi(interp().call("font", "measure", font, interp().call(button, "cget", "-text")));
    // The label plus the styles' padding of 10 pixels (at 96 DPI) at either side.
    EXPECT_GE(number(button, "width"), label + 2 * px(10));
  }
}

TEST_F(LaptopScreenTest, TheJobEditorsButtonsCanBePressed) {
  open_maximised();
  select_row("0");
  press(EDIT);
  ui::JobEditor& ed = editor();
  settle(ed.path());
  const Box dialog = box(ed.path());
  EXPECT_GE(dialog.y, 0);
  EXPECT_LE(dialog.bottom(), screen_height);
  // The frame's own corner, title bar included, is on the screen too.
  const std::string geometry = interp().call("wm", "geometry", ed.path());
  EXPECT_EQ(geometry.find("+-"), std::string::npos) << geometry;
  // And its bottom edge: below the inside the frame is as thick as at its left side (the
  // geometry's position is the frame's corner).
  const std::size_t plus = geometry.find('+');
  ASSERT_NE(plus, std::string::npos) << geometry;
  const int frame_left = std::stoi(geometry.substr(plus + 1));
  EXPECT_LE(dialog.bottom() + (dialog.x - frame_left), screen_height) << geometry;
  expect_whole_on_screen(ed.btn_save());
  expect_whole_on_screen(ed.btn_cancel());
  expect_label_whole(ed.path(), "หรือระบุเพิ่ม (17:45,22:16)");
  expect_label_whole(ed.path(), "กราฟ");
  expect_whole_on_screen(ed.cmb_chart());
  // Both text areas keep a few lines; the shortage is shared between them.
  const int line = std::stoi(
      interp().call("font", "metrics", interp().call(ed.txt_sql(), "cget", "-font"), "-linespace"));
  EXPECT_GE(number(ed.txt_msg(), "height"), 3 * line);
  EXPECT_GE(number(ed.txt_sql(), "height"), 3 * line);
  expect_window_whole(ed.path());

  // Pressed as a user would, with the pointer.
  const Box save = box(ed.btn_save());
  interp().call("event", "generate", ed.btn_save(), "<Enter>");
  interp().call("event", "generate", ed.btn_save(), "<ButtonPress-1>", "-x", save.width / 2, "-y",
                save.height / 2);
  interp().call("event", "generate", ed.btn_save(), "<ButtonRelease-1>", "-x", save.width / 2, "-y",
                save.height / 2);
  update();
  EXPECT_FALSE(dialog_open());
  EXPECT_TRUE(log_has("Edit Job: ห้องฉุกเฉิน ที่ตั้งกุ้ง 0"));
}

TEST_F(LaptopScreenTest, AChartLargerThanTheScreenScrollsInsideAWindowThatFits) {
  open_maximised();
  const ui::ChartWindow window(interp(), ".", "กราฟ: ห้องฉุกเฉิน", tk_made_png(interp(), 1280, 720));
  settle(window.path());
  const Box shown = box(window.path());
  EXPECT_GE(shown.x, 0);
  EXPECT_GE(shown.y, 0);
  EXPECT_LE(shown.right(), screen_width);
  EXPECT_LE(shown.bottom(), screen_height);
  const std::string geometry = interp().call("wm", "geometry", window.path());
  EXPECT_EQ(geometry.find("+-"), std::string::npos) << geometry;
  // Unscaled: what does not fit is reached by scrolling.
  EXPECT_EQ(interp().call("image", "height", window.image()), "720");
  EXPECT_EQ(interp().call(window.canvas(), "cget", "-scrollregion"), "0 0 1280 720");
}

TEST_F(LaptopScreenTest, ASelectedThaiRowIsAtLeastAsTallAsTheFontsLineSpacing) {
  open_maximised();
  select_row("0");
  EXPECT_GE(row_height(app().tree, "0"), row_line_spacing());

  Rows rows;
  rows.push_back({{"ward", std::string("ฉุกเฉิน")}, {"n", std::int64_t{3}}});
  app()._show_preview(rows);
  update();
  const std::string preview_row = interp().call_list(app().preview, "children", "").at(0);
  interp().call(app().preview, "selection", "set", preview_row);
  update();
  EXPECT_GE(row_height(app().preview, preview_row), row_line_spacing());

  press(SET_TG);
  settle(units().path());
  select_unit_row("0");
  EXPECT_GE(row_height(units().tv(), "0"), row_line_spacing());
  // The units dialog fits as well, its buttons and its alert section included.
  expect_window_whole(units().path());
  expect_whole_on_screen(units().btn_save_all());
  for (const std::string& widget :
       {units().rb_alert_none(), units().rb_alert_unit(), units().cmb_alert_unit(),
        units().rb_alert_own(), units().ent_alert_bot(), units().ent_alert_chat()}) {
    expect_whole_on_screen(widget);
    EXPECT_GE(number(widget, "width"), number(widget, "reqwidth")) << widget;
  }
}

TEST_F(LaptopScreenTest, TheLoginWindowIsWholeWithItsLogoNoticesAndSettingsButton) {
  config::Document cfg(config::DEFAULT_CFG());
  ui::LoginServices services;
  services.logo_files = {std::filesystem::path(VARNOCK_SOURCE_DIR) / "assets" / "app-256.png"};
  services.notices = {"ไม่พบไฟล์ config.json เดิม: สร้างใหม่แล้ว (ผู้ใช้ tg)"};
  ui::LoginDialog login(
      interp(), ".", cfg, [] {}, services);
  settle(login.path());
  // The administrator's chord shows the settings button under the login button.
  interp().call("focus", "-force", login.ent_user());
  interp().call("event", "generate", login.ent_user(), "<Control-Shift-KeyPress-B>");
  update();
  ASSERT_EQ(interp().call("winfo", "ismapped", login.btn_settings()), "1");
  expect_window_whole(login.path());
  for (const std::string& widget :
       {login.ent_user(), login.ent_pass(), login.btn_login(), login.btn_settings()})
    expect_whole_on_screen(widget);
}

TEST_F(LaptopScreenTest, TheSettingsDialogAndTheUserEditorAreWhole) {
  config::Document cfg(config::DEFAULT_CFG());
  ui::SettingsDialog settings(interp(), ".", cfg);
  settle(settings.path());
  // The users tab: the administrator can add, change and remove accounts.
  expect_window_whole(settings.path());
  for (const std::string& button :
       {settings.btn_add(), settings.btn_edit(), settings.btn_delete(), settings.btn_save()})
    expect_whole_on_screen(button);
  interp().call(settings.notebook(), "select", 1);
  update();
  expect_window_whole(settings.path());
  expect_whole_on_screen(settings.btn_test());
  expect_whole_on_screen(settings.chk_retry());

  settings._add_user();
  ASSERT_NE(settings.user_editor(), nullptr);
  const ui::UserEditDialog& editor = *settings.user_editor();
  settle(editor.path());
  expect_window_whole(editor.path());
  expect_whole_on_screen(editor.btn_ok());
  expect_whole_on_screen(editor.btn_cancel());
}

// The message box as the system draws it (Tk's own on X11, Windows' on Windows): on the screen,
// every button inside it and on the screen.
TEST(LaptopScreenMessageBox, ALongThaiMessageBoxLiesOnTheScreen) {
  TkHarness::Options options;
  options.record_message_boxes = false;
  options.root_geometry = nullptr;
  const char* screen = std::getenv("VARNOCK_TEST_SCREEN_DIR");
  options.display_dir =
      screen != nullptr && *screen != '\0' ? screen : VARNOCK_TEST_XVFB_LAPTOP_DIR;
  TkHarness tk(options);
  ui::tk::Interp& in = tk.interp();
  const int width = std::stoi(in.call("winfo", "screenwidth", "."));
  const int height = std::stoi(in.call("winfo", "screenheight", "."));
  std::optional<MessageBoxArea> seen;
  std::function<void()> look = [&] {
    seen = open_message_box_area(in);
    if (!seen) {
      in.after(50, look);
      return;
    }
    // A moment for the window manager to place it, then the answer.
    in.after(500, [&] {
      seen = open_message_box_area(in);
      EXPECT_TRUE(press_message_box_button(in, "yes"));
    });
  };
  in.after(50, look);
  ui::tk::ask_yes_no(in, "ยืนยันการลบ",
                     "ต้องการลบงาน \"รายงานผู้ป่วยนอกประจำวัน ห้องฉุกเฉิน ที่ตั้งกุ้ง\" หรือไม่?\n"
                     "งานที่ลบแล้วจะไม่ถูกส่งอีก และไม่สามารถเรียกคืนได้");
  ASSERT_TRUE(seen.has_value());
  EXPECT_GE(seen->left, 0);
  EXPECT_GE(seen->top, 0);
  EXPECT_LE(seen->right, width);
  EXPECT_LE(seen->bottom, height);
  ASSERT_FALSE(seen->buttons.empty());
  for (const MessageBoxArea& button : seen->buttons) {
    EXPECT_GE(button.left, seen->left);
    EXPECT_LE(button.right, seen->right);
    EXPECT_LE(button.bottom, seen->bottom);
    EXPECT_GT(button.right - button.left, 1);
  }
}

}  // namespace
}  // namespace varnock::test
