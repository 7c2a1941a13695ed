// The main window against the MariaDB test server and the fake Bot API.
#include "tests/support/fake_bot_api.h"
#include "tests/support/test_db.h"
#include "tests/ui/main_window/main_window_fixture.h"

namespace varnock::test {
namespace {

using config::Json;
using Rows = std::vector<std::vector<std::string>>;

class MainWindowDbTest : public MainWindowTest {
 protected:
  // One job selected, its SQL editor holding `sql`; then "Query".
  void query(const std::string& sql) {
    // Callers read the preview and the log straight after this returns, so it relies on the query
    // being finished once the button's command and one round of events are over.
    type_into(app().txt_sql, sql);
    press("Query");
  }

  void open_with_one_job(Json job) {
    Json document = document_with_jobs(Json::array({std::move(job)}));
    // The database settings go in before open_window(), which saves the document before it builds
    // the window.
    document["db"] = test_db_settings();
    open_window(document);
    select_row("0");
  }
};

TEST_F(MainWindowDbTest, QueryPreviewsTheFirst200RowsAndKeepsTheSqlInMemoryOnly) {
  // 250 rows exceed the 200 that a preview shows, so the log line can tell rows shown from rows
  // found. OR REPLACE lets the test run again on the same server.
  admin_sql(
      "CREATE OR REPLACE TABLE varnock_test.ui_preview_visits (id INT PRIMARY KEY, ward "
      "VARCHAR(20));"
      "INSERT INTO varnock_test.ui_preview_visits SELECT seq, CONCAT('ward ', seq) FROM "
      "varnock_test.seq_1_to_250");
  open_with_one_job(Json{{"name", "visits"}, {"sql", "SELECT 1"}});
  const int table_width = std::stoi(interp().call("winfo", "width", app().preview));

  // The blanks in front and the newline behind are there to be trimmed: the SQL kept for the job
  // is compared without them.
  type_into(app().txt_sql,
            "  SELECT id, ward AS 'ที่ตั้ง' FROM varnock_test.ui_preview_visits ORDER BY id\n");
  // Invoked directly, as press() would run update() and let the layout change the widths first.
  interp().call(bar_button("Query"), "invoke");
  // Read before Tk's next layout stretches the columns over the table's spare width.
  const std::string width = std::to_string(std::max(160, table_width / 2 - 20));
  // With two columns, a table 1000 pixels wide gives 1000 / 2 - 20 = 480 for each; at 360 pixels
  // or less the floor of 160 applies.
  for (const std::string& column : interp().call_list(app().preview, "cget", "-columns")) {
    EXPECT_EQ(interp().call(app().preview, "column", column, "-width"), width);
  }
  update();

  EXPECT_EQ(preview_headings(), (std::vector<std::string>{"id", "ที่ตั้ง"}));
  const Rows rows = preview_rows();
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows.front(), (std::vector<std::string>{"1", "ward 1"}));
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"200", "ward 200"}));
  EXPECT_EQ(log_lines().back(), "พรีวิว 200/250 แถว");
  EXPECT_EQ((*app().cfg.jobs()[0])["sql"],
            "SELECT id, ward AS 'ที่ตั้ง' FROM varnock_test.ui_preview_visits ORDER BY id");
  EXPECT_EQ(stored_file()["jobs"][0]["sql"], "SELECT 1");  // the disk waits for a save
  EXPECT_TRUE(boxes().calls().empty());
}

TEST_F(MainWindowDbTest, APreviewWhoseChartCannotBeDrawnSaysWhyAndOpensNoWindow) {
  open_with_one_job(Json{{"name", "visits"}, {"sql", "SELECT 1"}, {"chart", "bar"}});
  // Neither column holds a number to draw, so the query succeeds and only the chart fails; the row
  // count is logged before the chart's reason.
  query("SELECT 'อายุรกรรม' AS clinic, 'ไม่ใช่ตัวเลข' AS note");
  EXPECT_EQ(preview_rows().size(), 1u);
  // Guards the index below: with fewer than two lines, size() - 2 would wrap round to a huge
  // number.
  ASSERT_GE(log_lines().size(), 2u);
  EXPECT_EQ(log_lines()[log_lines().size() - 2], "พรีวิว 1/1 แถว");
  EXPECT_TRUE(log_lines().back().starts_with("พรีวิวกราฟไม่ได้: ")) << log_lines().back();
  EXPECT_FALSE(app().chart_window);
  EXPECT_TRUE(boxes().calls().empty());
}

TEST_F(MainWindowDbTest, OneColumnPreviewReadsLineByLine) {
  open_with_one_job(Json{{"name", "report"}, {"sql", "SELECT 1"}});

  // The server turns the escapes into real line ends. The first value gives two lines, NULL gives
  // none and the last loses its trailing CR LF, so three records happen to give three lines.
  query("SELECT 'a\\nb' AS r UNION ALL SELECT NULL UNION ALL SELECT 'c\\r\\n'");
  EXPECT_EQ(preview_headings(), (std::vector<std::string>{"r"}));
  EXPECT_EQ(preview_rows(), (Rows{{"a"}, {"b"}, {"c"}}));
  EXPECT_EQ(log_lines().back(), "พรีวิว 3/3 แถว");

  // A lone 0 shows no line but still counts as 1/1: the log counts the records of the result, not
  // the lines shown.
  query("SELECT 0 AS z");
  EXPECT_EQ(preview_headings(), (std::vector<std::string>{"z"}));
  EXPECT_TRUE(preview_rows().empty());
  EXPECT_EQ(log_lines().back(), "พรีวิว 1/1 แถว");

  query("SELECT 1 AS a FROM DUAL WHERE 1 = 0");
  EXPECT_TRUE(preview_headings().empty());
  EXPECT_TRUE(preview_rows().empty());
  EXPECT_EQ(log_lines().back(), "พรีวิว 0/0 แถว");
}

TEST_F(MainWindowDbTest, AFailedQueryLogsAndShowsTheErrorAndKeepsThePreview) {
  open_with_one_job(Json{{"name", "report"}, {"sql", "SELECT 1"}});
  query("SELECT 'kept' AS k");
  boxes().clear();

  query("SELEC 1");

  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0].title, "SQL Error");
  EXPECT_EQ(boxes().calls()[0].icon, "error");
  const std::string error = boxes().calls()[0].message;
  EXPECT_NE(error.find("SQL syntax"), std::string::npos) << error;
  EXPECT_EQ(log_lines().back(), "พรีวิวผิดพลาด: " + error);
  EXPECT_EQ(preview_rows(), (Rows{{"kept"}}));
  EXPECT_EQ((*app().cfg.jobs()[0])["sql"], "SELEC 1");  // stored before the query ran
}

TEST_F(MainWindowDbTest, RunNowSendsTheSelectedJobWithTheEditedSql) {
  FakeBotApi bot_api;
  Json document = document_with_jobs(Json::array({Json{
      {"name", "ยอดวันนี้"},
      {"times", {"08:30"}},
      {"enabled", false},  // run by hand all the same
      {"bot_token", "123:secret"},
      {"chat_id", "-100"},
      {"unit", "ER"},
      {"message", "📊 รายงาน\n{n}"},
      {"sql", "SELECT 'stored' AS n"},
  }}));
  document["db"] = test_db_settings();
  document["telegram_api_url"] = bot_api.url();
  open_window(document);
  select_row("0");
  type_into(app().txt_sql, "SELECT 'แก้ที่จอ' AS n\n");

  press("\u25B6\uFE0FTG");
  // The job may still be running when press() returns, so events are served until its closing log
  // line appears, for ten seconds at most.
  ASSERT_TRUE(run_until([&] { return log_has("[ยอดวันนี้] ส่งแล้ว (1/1 แถว) → ER"); }))
      << interp().call(app().log, "get", "1.0", "end");

  ASSERT_EQ(bot_api.request_count(), 1u);
  EXPECT_EQ(bot_api.requests()[0].chat_id, "-100");
  // {n} takes the value of the result column n, which proves that the edited SQL ran: the stored
  // one would have put "stored" here.
  EXPECT_EQ(bot_api.requests()[0].text, "📊 รายงาน\nแก้ที่จอ");
  EXPECT_EQ(preview_rows(), (Rows{{"แก้ที่จอ"}}));
  EXPECT_EQ((*app().cfg.jobs()[0])["sql"], "SELECT 'แก้ที่จอ' AS n");
  EXPECT_EQ(stored_file()["jobs"][0]["sql"], "SELECT 'stored' AS n");
  for (const std::string& line : log_lines()) EXPECT_EQ(line.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace varnock::test
