// The main window driven as an operator would, without a database.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/support/platform_look.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/main_window/layout.h"
#include "ui/style/style_tables.h"

namespace varnock::test {
namespace {

using config::Json;
using Rows = std::vector<std::vector<std::string>>;

Json three_jobs() {
  Json document = document_with_jobs(Json::parse(R"([
    {"name": "ยอดผู้ป่วยที่มารับบริการ", "days": ["จันทร์", "พุธ"], "times": ["08:30", "*"],
     "unit": "ห้องฉุกเฉิน", "message": "📊 รายงาน\n{n}", "sql": "SELECT 1 AS n"},
    {"name": "ปิดไว้", "days": [], "times": ["7:05"], "enabled": false, "unit": ""},
    {"name": "ย่อ", "days": ["mon", "fri"], "times": []}
  ])"));
  document["telegram"]["unit"] = "ศูนย์คอม";
  return document;
}

TEST_F(MainWindowTest, ShowsEveryJobAndSchedulesTheEnabledOnes) {
  open_window(three_jobs());

  EXPECT_EQ(interp().call("wm", "title", "."), "Varnock (MySQL)");
  EXPECT_EQ(job_row_ids(), (std::vector<std::string>{"0", "1", "2"}));
  // The first job runs every minute: where the window's build crosses a minute (under Wine),
  // its run's line and its "ล่าสุด" cell come too.
  Rows rows = job_rows();
  ASSERT_EQ(rows.size(), 3u);
  if (rows[0].size() == 7 && rows[0][6].ends_with("✗ ล้มเหลว")) rows[0][6].clear();
  EXPECT_EQ(rows, (Rows{
                      {"1", "ห้องฉุกเฉิน", "ยอดผู้ป่วยที่มารับบริการ", "จันทร์,พุธ", "08:30,*", "✓", ""},
                      {"2", "ศูนย์คอม", "ปิดไว้", "ทุกวัน", "7:05", "", ""},
                      {"3", "ศูนย์คอม", "ย่อ", "mon,fri", "", "✓", ""},
                  }));
  EXPECT_TRUE(selected_ids().empty());
  std::vector<std::string> window_lines;
  for (std::string& line : log_lines())
    if (!line.starts_with("[")) window_lines.push_back(std::move(line));
  EXPECT_EQ(window_lines, (std::vector<std::string>{
                              "ตั้งตาราง: ยอดผู้ป่วยที่มารับบริการ -> 08:30,* จันทร์,พุธ",
                              "ตั้งตาราง: ย่อ ->  mon,fri",
                          }));
  EXPECT_EQ(app().scheduler->keys().size(), 2u);
  EXPECT_EQ(text_of(app().txt_msg), "");
  EXPECT_EQ(text_of(app().txt_sql), "");
  EXPECT_TRUE(preview_headings().empty());
}

TEST_F(MainWindowTest, LaysOutTheTableAndTheButtonBarAsDesigned) {
  open_window(document_with_jobs(Json::array()));
  // Windows maximises the main window on its own: back to the harness's 1200 pixels.
  interp().call("wm", "state", ".", "normal");
  interp().call("wm", "geometry", ".", "1200x800");
  update();

  // The table (about 740 pixels in this 1200 pixel window) is narrower than its designed columns:
  // each keeps its heading whole, and none takes more than it was designed for.
  const std::vector<std::string> columns = interp().call_list(app().tree, "cget", "-columns");
  ASSERT_EQ(columns.size(), ui::JOB_COLUMNS.size());
  const int table_width = std::stoi(interp().call("winfo", "width", app().tree));
  int designed = 0;
  for (const ui::JobColumn& column : ui::JOB_COLUMNS) designed += column.width;
  ASSERT_LT(table_width, designed);
  int total = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ui::JobColumn& column = ui::JOB_COLUMNS[i];
    SCOPED_TRACE(column.id);
    EXPECT_EQ(columns[i], column.id);
    EXPECT_EQ(interp().call(app().tree, "heading", column.id, "-text"), column.heading);
    const int width = std::stoi(interp().call(app().tree, "column", column.id, "-width"));
    total += width;
    const int heading = heading_width(std::string(column.heading));
    EXPECT_GE(width, heading);
    EXPECT_LE(width, std::max(column.width, heading + ui::JOB_HEADING_MARGIN));
    EXPECT_EQ(interp().call(app().tree, "column", column.id, "-anchor"), column.anchor);
  }
  EXPECT_LE(total, table_width);
  EXPECT_EQ(interp().call(app().tree, "cget", "-show"), "headings");
  EXPECT_EQ(interp().call(app().tree, "cget", "-height"), "18");

  // Packed from the left in the table's order, each label, style and width as designed (or, where
  // the label is wider than that, the same width as a minimum: see LaptopScreenTest); the emoji
  // beyond U+FFFF come back from Tk whole.
  const std::string bar = app().btn_add.substr(0, app().btn_add.rfind('.'));
  const std::vector<std::string> packed = interp().call_list("pack", "slaves", bar);
  ASSERT_EQ(packed.size(), ui::BAR_BUTTONS.size());
  for (std::size_t i = 0; i < packed.size(); ++i) {
    const ui::BarButton& button = ui::BAR_BUTTONS[i];
    EXPECT_EQ(interp().call(packed[i], "cget", "-text"), button.label);
    EXPECT_EQ(interp().call(packed[i], "cget", "-style"), button.style);
    EXPECT_THAT(interp().call(packed[i], "cget", "-width"),
                ::testing::AnyOf(std::string(button.width), "-" + std::string(button.width)));
  }
  // A label wider than its designed characters in the face in use grows to its label (which
  // labels those are depends on the face: "💾บันทึก" in Loma's bold): every button asks for its
  // whole label.
  for (const std::string& button : packed) {
    SCOPED_TRACE(button);
    std::string font =
        interp().call("ttk::style", "lookup", interp().call(button, "cget", "-style"), "-font");
    if (font.empty()) font = "TkDefaultFont";
    EXPECT_GE(
        std::stoi(interp().call("winfo", "reqwidth", button)),
        std::stoi(interp().call("font", "measure", font, interp().call(button, "cget", "-text"))));
  }
  EXPECT_EQ(packed[0], app().btn_add);
  EXPECT_EQ(packed[1], app().btn_edit);
  EXPECT_EQ(interp().call(packed[2], "cget", "-text"),
            "\xF0\x9F\x97\x91\xEF\xB8\x8F"
            "ลบ");
  EXPECT_EQ(interp().call(packed[1], "cget", "-width"), "5.5");
  EXPECT_EQ(interp().call(packed[3], "cget", "-width"), "7.5");

  EXPECT_EQ(interp().call(app().log, "cget", "-state"), "disabled");
  EXPECT_EQ(interp().call(app().log, "cget", "-height"), "6");
  EXPECT_EQ(interp().call(app().txt_msg, "cget", "-wrap"), "word");
  EXPECT_EQ(interp().call(app().txt_sql, "cget", "-wrap"), "none");
}

TEST_F(MainWindowTest, StyleUsesThePlatformsThaiFamilyAndThemeAndBlackTextOnEveryButton) {
  open_window(document_with_jobs(Json::array()));

  ASSERT_TRUE(app().style.has_value());
  EXPECT_EQ(app().style->theme_use(), LOOK.theme);
  struct FontCase {
    const char* name;
    const char* size;
    const char* weight;
  };
  static constexpr FontCase fonts[] = {{"TkDefaultFont", "10", nullptr},
                                       {"TkTextFont", "10", nullptr},
                                       {"TkFixedFont", "10", nullptr},
                                       {"TkHeadingFont", "11", "bold"}};
  for (const auto& font : fonts) {
    EXPECT_EQ(interp().call("font", "configure", font.name, "-family"), LOOK.thai_family)
        << font.name;
    EXPECT_EQ(interp().call("font", "configure", font.name, "-size"), font.size) << font.name;
    if (font.weight != nullptr) {
      EXPECT_EQ(interp().call("font", "configure", font.name, "-weight"), font.weight);
    }
  }
  for (const ui::ButtonStyle& style : ui::BUTTON_STYLES) {
    const auto lookup = [&](const char* option, const char* state = nullptr) {
      return state == nullptr ? interp().call("ttk::style", "lookup", style.name, option)
                              : interp().call("ttk::style", "lookup", style.name, option,
                                              std::vector<std::string>{state});
    };
    EXPECT_EQ(lookup("-background"), style.colour) << style.name;
    EXPECT_EQ(lookup("-foreground"), "#000000") << style.name;
    EXPECT_EQ(lookup("-background", "active"), style.colour) << style.name;
    EXPECT_EQ(lookup("-background", "hover"), style.colour) << style.name;
    EXPECT_EQ(lookup("-foreground", "disabled"), "#aaaaaa") << style.name;
    EXPECT_EQ(lookup("-bordercolor", "focus"), style.colour) << style.name;
    EXPECT_EQ(lookup("-font"), interp().call("list", LOOK.thai_family, 10, "bold")) << style.name;
    EXPECT_EQ(lookup("-padding"), "10 4") << style.name;
  }
}

TEST_F(MainWindowTest, ThemeToggleSwitchesWithALineOrStaysWithoutOne) {
  open_window(document_with_jobs(Json::array()));
  std::vector<std::string> expected = log_lines();

  press("\U0001F3A8ธีม");

  EXPECT_EQ(app().style->theme_use(), LOOK.toggled_theme);
  // Where "vista" is missing the theme in use stays, and nothing is said.
  if (LOOK.toggled_theme != LOOK.theme) {
    expected.push_back("เปลี่ยนธีมเป็น " + std::string(LOOK.toggled_theme));
  }
  EXPECT_EQ(log_lines(), expected);
}

TEST_F(MainWindowTest, SelectingARowFillsTheEditorsAndTheTopmostRowCounts) {
  open_window(three_jobs());
  // Loading gives every record a "bot_token"; a record without fields only arises in memory.
  app().cfg.jobs().push_back(config::make_record(Json::object()));
  app()._load_jobs_to_tree();

  select_row("0");
  EXPECT_EQ(text_of(app().txt_msg), "📊 รายงาน\n{n}");
  EXPECT_EQ(text_of(app().txt_sql), "SELECT 1 AS n");
  EXPECT_EQ(app()._get_selected_job_obj(), app().cfg.jobs()[0]);  // the record itself

  select_row("1");  // no "message" or "sql": both editors empty
  EXPECT_EQ(text_of(app().txt_msg), "");
  EXPECT_EQ(text_of(app().txt_sql), "");

  type_into(app().txt_sql, "typed, not stored");
  select_row("3");  // an empty record counts as no selection: the editors stay
  EXPECT_EQ(text_of(app().txt_sql), "typed, not stored");
  select_nothing();
  EXPECT_EQ(text_of(app().txt_sql), "typed, not stored");
  EXPECT_FALSE(app()._get_selected_index().has_value());
  EXPECT_EQ(app()._get_selected_job_obj(), nullptr);

  interp().call(app().tree, "selection", "set", std::vector<std::string>{"2", "0"});
  update();
  EXPECT_EQ(app()._get_selected_index(), 0u);
  EXPECT_EQ(text_of(app().txt_sql), "SELECT 1 AS n");
}

TEST_F(MainWindowTest, ActionsWithoutASelectionAnswerOrDoNothing) {
  open_window(document_with_jobs(Json::array()));
  const std::vector<std::string> before = log_lines();

  press("Query");
  press("\u270F\uFE0Fแก้ไข");
  press("\U0001F5D1\uFE0Fลบ");  // no question without a row
  press("\u25B6\uFE0FTG");

  ASSERT_EQ(boxes().calls().size(), 2u);
  EXPECT_EQ(boxes().calls()[0].title, "Preview");
  EXPECT_EQ(boxes().calls()[0].message, "กรุณาเลือกงานก่อน");
  EXPECT_EQ(boxes().calls()[0].icon, "info");
  EXPECT_EQ(boxes().calls()[1].title, "Edit Job");
  EXPECT_EQ(boxes().calls()[1].message, "กรุณาเลือกงานก่อน");
  EXPECT_EQ(log_lines(), before);

  press("\U0001F4BEบันทึก");  // still saves and says so
  EXPECT_EQ(log_lines().back(), "บันทึกไฟล์ config แล้ว ");
}

TEST_F(MainWindowTest, QueryWithAnEmptySqlEditorAsksForSqlAndStoresNothing) {
  open_window(three_jobs());
  select_row("0");
  type_into(app().txt_sql, " \n\t\n");

  press("Query");

  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0].title, "Preview");
  EXPECT_EQ(boxes().calls()[0].message, "ยังไม่ได้ใส่ SQL");
  EXPECT_EQ((*app().cfg.jobs()[0])["sql"], "SELECT 1 AS n");
}

TEST_F(MainWindowTest, SaveStoresTheTrimmedEditorsUnchangedAndEndsItsLineWithABlank) {
  open_window(three_jobs());
  select_row("1");
  type_into(app().txt_msg, "  📊 รายงาน ที่ต้องส่ง\n{n}\\nต่อ\n\n");
  type_into(app().txt_sql, "\nSELECT 'ที่' AS n  \n");

  press("\U0001F4BEบันทึก");

  const Json stored = stored_file();
  EXPECT_EQ(stored["jobs"][1]["message"], "📊 รายงาน ที่ต้องส่ง\n{n}\\nต่อ");
  EXPECT_EQ(stored["jobs"][1]["sql"], "SELECT 'ที่' AS n");
  EXPECT_EQ(stored["jobs"][0]["message"], "📊 รายงาน\n{n}");  // other records untouched
  std::ifstream raw(config_path(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("📊 รายงาน ที่ต้องส่ง"), std::string::npos) << "stored as UTF-8, unescaped";

  const std::string pane = interp().call(app().log, "get", "1.0", "end-1c");
  EXPECT_TRUE(pane.ends_with("] บันทึกไฟล์ config แล้ว \n")) << pane;
  EXPECT_TRUE(selected_ids().empty());  // the refill clears the selection

  press("Query");
  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0].message, "กรุณาเลือกงานก่อน");
}

TEST_F(MainWindowTest, DeleteAsksAndOnlyYesDeletes) {
  open_window(three_jobs());
  const config::JobRecord first = app().cfg.jobs()[0];
  select_row("0");
  const std::vector<std::string> before = log_lines();

  boxes().answer("no");
  press("\U0001F5D1\uFE0Fลบ");
  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0].type, "yesno");
  EXPECT_EQ(boxes().calls()[0].title, "ยืนยัน");
  EXPECT_EQ(boxes().calls()[0].message, "ลบงานนี้หรือไม่?");
  EXPECT_EQ(app().cfg.jobs().size(), 3u);
  EXPECT_EQ(stored_file()["jobs"].size(), 3u);
  EXPECT_EQ(log_lines(), before);

  boxes().answer("yes");
  press("\U0001F5D1\uFE0Fลบ");
  ASSERT_EQ(app().cfg.jobs().size(), 2u);
  EXPECT_NE(app().cfg.jobs()[0], first);
  EXPECT_EQ(stored_file()["jobs"].size(), 2u);
  EXPECT_EQ(stored_file()["jobs"][0]["name"], "ปิดไว้");
  EXPECT_EQ(job_row_ids(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(job_rows()[0][0], "1");
  EXPECT_TRUE(selected_ids().empty());
  const std::vector<std::string> after = log_lines();
  EXPECT_EQ(std::vector<std::string>(after.end() - 3, after.end()),
            (std::vector<std::string>{"ตั้งตาราง: ย่อ ->  mon,fri", "รีสเกดูลใหม่แล้ว",
                                      "ลบงาน: ยอดผู้ป่วยที่มารับบริการ"}));
  EXPECT_TRUE(app().scheduler->keys().empty());        // the deleted job's entries are gone
  EXPECT_EQ(text_of(app().txt_msg), "📊 รายงาน\n{n}");  // the editors keep its texts
}

TEST_F(MainWindowTest, OutsideTextIsShownAndLoggedAsItselfAndNeverRun) {
  const std::filesystem::path marker = app_folder().parent_path() / "ran-a-command";
  const std::string name = "[exec touch " + marker.string() + "] {a $b";
  const std::string message = "[exec touch " + marker.string() + "] $x { \\";
  open_window(document_with_jobs(
      Json::array({Json{{"name", name}, {"times", {"08:30"}}, {"message", message}}})));

  EXPECT_EQ(job_rows()[0][2], name);
  EXPECT_TRUE(log_has("ตั้งตาราง: " + name + " -> 08:30 ทุกวัน"));
  select_row("0");
  EXPECT_EQ(text_of(app().txt_msg), message);
  app().logmsg(name);
  EXPECT_TRUE(log_has(name));

  boxes().answer("yes");
  press("\U0001F5D1\uFE0Fลบ");
  EXPECT_TRUE(log_has("ลบงาน: " + name));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(MainWindowTest, FailedSavesAreReportedAfterTheirLine) {
  open_window(three_jobs());
  // A folder where config.json should be: the save cannot replace it.
  std::filesystem::remove(config_path());
  std::filesystem::create_directories(config_path() / "blocker");

  // The first job runs every minute; a save that waits out the refusal can cross a minute, and
  // that run's line ("[name] ...") comes from its own thread whenever it ends.
  const auto window_lines = [this] {
    std::vector<std::string> lines;
    for (std::string& line : log_lines())
      if (!line.starts_with("[")) lines.push_back(std::move(line));
    return lines;
  };
  press("\U0001F4BEบันทึก");
  std::vector<std::string> lines = window_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "บันทึกไฟล์ config แล้ว ");
  EXPECT_TRUE(lines.back().starts_with("คำเตือน: ")) << lines.back();
  const std::string warning = lines.back();

  select_row("2");
  boxes().answer("yes");
  press("\U0001F5D1\uFE0Fลบ");
  lines = window_lines();
  EXPECT_EQ(lines[lines.size() - 2], "ลบงาน: ย่อ");
  EXPECT_EQ(lines.back(), warning);
  EXPECT_EQ(app().cfg.jobs().size(), 2u);  // the deletion stays in memory

  app()._on_job_added(Json{{"name", "ใหม่"}, {"times", Json::array()}});
  lines = window_lines();
  EXPECT_EQ(lines[lines.size() - 2], "เพิ่มงาน: ใหม่");
  EXPECT_EQ(lines.back(), warning);

  app()._on_job_edited(0, Json{{"name", "แก้แล้ว"}, {"times", Json::array()}});
  lines = window_lines();
  EXPECT_EQ(lines[lines.size() - 2], "Edit Job: แก้แล้ว");
  EXPECT_EQ(lines.back(), warning);
}

TEST_F(MainWindowTest, DialogResultsAreStoredSavedRescheduledAndLogged) {
  open_window(three_jobs());
  select_row("0");

  app()._on_job_added(Json{{"name", "ใหม่"}, {"days", Json::array()}, {"times", {"09:00"}}});
  EXPECT_EQ(stored_file()["jobs"].size(), 4u);
  EXPECT_EQ(job_rows().back(),
            (std::vector<std::string>{"4", "ศูนย์คอม", "ใหม่", "ทุกวัน", "09:00", "✓", ""}));
  EXPECT_EQ(log_lines().back(), "เพิ่มงาน: ใหม่");
  EXPECT_TRUE(log_has("ตั้งตาราง: ใหม่ -> 09:00 ทุกวัน"));
  EXPECT_EQ(app()._default_unit(), "ศูนย์คอม");

  const config::JobRecord old = app().cfg.jobs()[0];
  app()._on_job_edited(0, Json{{"name", "แก้"}, {"message", "ใหม่ {n}"}, {"sql", "SELECT 2"}});
  EXPECT_NE(app().cfg.jobs()[0], old);  // a new object in the old one's place
  EXPECT_EQ(stored_file()["jobs"][0]["name"], "แก้");
  EXPECT_EQ(log_lines().back(), "Edit Job: แก้");
  EXPECT_EQ(text_of(app().txt_msg), "ใหม่ {n}");
  EXPECT_EQ(text_of(app().txt_sql), "SELECT 2");

  app()._on_telegram_target_saved(Json{{"unit", "หน่วยใหม่"}, {"bot_token", ""}, {"chat_id", ""}});
  EXPECT_EQ(log_lines().back(), "บันทึก Telegram settings แล้ว");
  EXPECT_EQ(job_rows()[1][1], "หน่วยใหม่");
  EXPECT_EQ(stored_file()["telegram"]["unit"], "หน่วยใหม่");
}

TEST_F(MainWindowTest, LogLinesFromOtherThreadsArriveInOrderThroughTheHook) {
  open_window(document_with_jobs(Json::array()));
  std::vector<std::string> seen;  // written by the hook on the logging threads
  std::mutex seen_mutex;
  const ui::VarnockApp::LogHook pane = app().logmsg_hook();
  app().set_logmsg_hook([&, pane](const std::string& line) {
    {
      std::lock_guard lock(seen_mutex);
      seen.push_back(line);
    }
    pane(line);
  });

  std::thread worker([this] {
    for (int i = 0; i < 50; ++i) app().logmsg("จากเธรด " + std::to_string(i));
  });
  worker.join();
  app().logmsg("จาก UI");
  ASSERT_TRUE(run_until([&] { return log_has("จากเธรด 49"); }));

  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) expected.push_back("จากเธรด " + std::to_string(i));
  std::vector<std::string> lines = log_lines();
  // The UI thread's own line is written at once, before the worker's are handed over.
  EXPECT_EQ(lines[0], "จาก UI");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
  std::lock_guard lock(seen_mutex);
  EXPECT_EQ(seen.size(), 51u);
}

TEST_F(MainWindowTest, ARunOutlivingTheWindowFindsNoWindow) {
  open_window(three_jobs());
  const std::shared_ptr<jobs::RunHost> host = app().run_host();
  const config::JobRecord job = app().cfg.jobs()[0];
  close_window();

  std::optional<jobs::RunSnapshot> snapshot = jobs::RunSnapshot{};
  std::atomic<bool> done = false;
  std::thread worker([&] {
    snapshot = host->snapshot(job);
    host->show_preview({{{"n", std::int64_t{1}}}});
    host->logmsg("dropped");
    done = true;
  });
  EXPECT_TRUE(run_until([&] { return done.load(); }));
  worker.join();
  update();
  EXPECT_FALSE(snapshot.has_value());
}

}  // namespace
}  // namespace varnock::test
