// A run with "chart": the real MariaDB test server and the fake Bot API. What the chart is drawn
// from is caught at the drawing's door; the delivery tests send a small stand-in picture, since
// they are about the photo's road, not its pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/file_io.h"
#include "connectors/global_init.h"
#include "jobs/job_run.h"
#include "jobs/job_run_snapshot.h"
#include "tests/chart/png_reader.h"
#include "tests/support/fake_bot_api.h"
#include "tests/support/test_db.h"
#include "tests/support/test_env.h"
#include "tests/support/xlsx_reader.h"

namespace varnock::jobs {
namespace {

using config::Json;
using test::FakeBotApi;
using test::Reply;
namespace fs = std::filesystem;

// Used both to check the request path and to make sure that error lines never show the token.
constexpr const char* TOKEN = "123456:chart-token-AAAA";
// A PNG's opening as far as the Bot API reads it: the signature and a 1280 × 720 header chunk.
const std::string STAND_IN_PNG = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                                 std::string("\0\0\x05\x00\0\0\x02\xd0", 8) + "rest";

// Plays the program's side of a run: it hands out the snapshot and collects the log lines and run
// records, so that a test can examine them after the run.
class ChartHost final : public RunHost {
 public:
  ChartHost(config::Document doc, fs::path folder)
      : doc_(std::move(doc)), folder_(std::move(folder)) {}

  std::optional<RunSnapshot> snapshot(const config::JobRecord& job) override {
    // No record is passed as the selected one and the editors are empty, so the job runs exactly
    // as stored in the document.
    RunSnapshot snapshot = take_run_snapshot(doc_, job, nullptr, {});
    snapshot.work_folder = folder_;
    // An empty drawer leaves the drawing to the program itself; the fonts folder is needed for
    // that case.
    snapshot.chart_drawer = drawer;
    snapshot.fonts_folder = VARNOCK_BINARY_DIR "/fonts";
    return snapshot;
  }
  void show_preview(Rows) noexcept override {}
  void logmsg(std::string line) noexcept override { lines.push_back(std::move(line)); }
  void run_ended(const config::JobRecord&, RunRecord record) noexcept override {
    records.push_back(std::move(record));
  }

  config::Document doc_;
  fs::path folder_;
  ChartDrawer drawer;
  std::vector<std::string> lines;
  std::vector<RunRecord> records;
};

// Gives each test its own application folder and fake Bot API, while the temp folder is shared by
// the suite. Tests go through run(), then look at the captured drawing, the requests the API
// received and the last run record.
class JobRunChartTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    connectors::global_init();
    // All three variables are pointed at one private folder before a run starts, because
    // TearDown() demands that it be empty and the real temp folder never would be.
    machine = test::make_temp_dir("varnock-chart-machine");
    temp = machine / "temp";
    fs::create_directories(temp);
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
      test::set_env(name, config::file_io::path_text(temp));
    }
  }
  static void TearDownTestSuite() {
    // With an error code the removal doesn't throw, so a folder that can't be deleted doesn't fail
    // the suite.
    std::error_code ignored;
    fs::remove_all(machine, ignored);
  }

  void SetUp() override {
    // The queries below read this table. If preparing it throws, the test fails here and its body
    // is not run.
    ASSERT_NO_THROW(test::ensure_run_rows());
    // The counter is static, so it goes on across tests and the folders are app-1, app-2 and so
    // on.
    folder = machine / ("app-" + std::to_string(++runs));
    fs::create_directories(folder);
  }
  void TearDown() override {
    // These checks must come before the removal: they show that a run, including one that sent a
    // workbook or failed half-way, cleaned up after itself.
    EXPECT_TRUE(fs::is_empty(folder)) << "a file left in the application folder";
    EXPECT_TRUE(fs::is_empty(temp)) << "a file left in the temp folder";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Runs one job on this thread; the drawing hands back STAND_IN_PNG and keeps what it was given.
  std::string run(Json job) {
    // This "telegram" section is the default target. Jobs that name no unit, token or chat id of
    // their own go there, which is why the expected lines end in "→ OPD".
    Json whole = {{"db", test::test_db_settings()},
                  {"telegram", {{"unit", "OPD"}, {"bot_token", TOKEN}, {"chat_id", "-100"}}},
                  {"jobs", Json::array({std::move(job)})},
                  {"telegram_api_url", api.url()}};
    ChartHost host(config::Document(std::move(whole)), folder);
    if (!real_drawing)
      host.drawer = [this](chart::ChartKind kind, const chart::ChartData& data,
                           const chart::ChartTexts& texts, const fs::path&) {
        // The captured values live in the fixture and stay until the next drawing, so a test that
        // expects no drawing has to clear drawn_kind first.
        drawn_kind = kind;
        drawn = data;
        drawn_texts = texts;
        return draw_failure.empty() ? chart::ChartPicture{STAND_IN_PNG, {}}
                                    : chart::ChartPicture{{}, draw_failure};
      };
    // The steps run to their end on this thread, so lines and records are complete once the call
    // returns.
    run_job_steps(host, host.doc_.jobs().at(0));
    // A run reports itself in exactly one line. EXPECT is used since an ASSERT can't leave a
    // function that returns a value; the empty cases are therefore handled below.
    EXPECT_EQ(host.lines.size(), 1u);
    last_record = host.records.empty() ? RunRecord{} : host.records.back();
    return host.lines.empty() ? std::string() : host.lines.back();
  }

  // The paths' last part ("sendMessage", "sendPhoto", ...) of every request, in order.
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    // The API object lives as long as the test, so the list covers every run made so far and not
    // just the last. "/bot<token>/sendPhoto" is cut to "sendPhoto".
    for (const auto& request : api.requests()) {
      out.push_back(request.path.substr(request.path.rfind('/') + 1));
    }
    return out;
  }

  static inline fs::path machine;
  static inline fs::path temp;
  static inline int runs = 0;
  FakeBotApi api;
  fs::path folder;
  std::string draw_failure;
  bool real_drawing = false;  // the program's own drawing and face instead of the stand-in
  std::optional<chart::ChartKind> drawn_kind;
  chart::ChartData drawn;
  chart::ChartTexts drawn_texts;
  RunRecord last_record;
};

// The message has a header line and then a row template, joined by a real line break. Tests add
// "attach_xlsx" to the returned object where they want a file as well.
Json chart_job(std::string sql, std::string kind = "bar") {
  return {{"name", "ผู้ป่วยตามคลินิก"},
          {"sql", std::move(sql)},
          {"message", "รายงาน\n{id}"},
          {"chart", std::move(kind)}};
}

TEST_F(JobRunChartTest, TheChartIsDrawnFromTheFirstColumnAndTheNumericOnes) {
  // The first column supplies the labels and the numeric ones the series. The columns cover an
  // integer with a NULL, a signed DECIMAL, a numeric expression whose first value is NULL, a
  // double and the largest unsigned 64-bit number. "clinic" and "note" are text and must be left
  // out, and the log line must name them.
  const std::string line = run(
      chart_job("SELECT DATE '2026-12-15' AS day, 42 AS visits, 'อายุรกรรม' AS clinic,"
                " CAST(-12.340 AS DECIMAL(10,3)) AS balance, NULL + 0 AS missing, 1.5e0 AS ratio,"
                " CAST(18446744073709551615 AS UNSIGNED) AS big, 'x' AS note"
                " UNION ALL SELECT DATE '2026-12-16', NULL, 'ศัลยกรรม', 7, 1, -2.25e0, 0, 'y'",
                "line"));
  EXPECT_EQ(line,
            "[ผู้ป่วยตามคลินิก] ส่งแล้ว (2/2 แถว + กราฟ, กราฟไม่รวมคอลัมน์ที่ไม่ใช่ตัวเลข: clinic, note) "
            "→ OPD");
  ASSERT_EQ(drawn_kind, chart::ChartKind::line);
  EXPECT_EQ(drawn_texts.title, "ผู้ป่วยตามคลินิก");
  EXPECT_TRUE(drawn_texts.subtitle.ends_with(" น.")) << drawn_texts.subtitle;
  EXPECT_EQ(drawn.labels, (std::vector<std::string>{"2026-12-15", "2026-12-16"}));
  EXPECT_EQ(drawn.total_rows, 2u);
  EXPECT_EQ(drawn.skipped_columns, (std::vector<std::string>{"clinic", "note"}));

  using V = std::vector<std::optional<double>>;
  struct Expected {
    const char* name;
    V values;
  };
  const Expected series[] = {
      {"visits", {42.0, std::nullopt}},  // NULL is a gap, not zero
      {"balance", {-12.34, 7.0}},       {"missing", {std::nullopt, 1.0}},
      {"ratio", {1.5, -2.25}},          {"big", {18446744073709551615.0, 0.0}},
  };
  // This has to be an ASSERT, because the loop indexes both lists with the same i.
  ASSERT_EQ(drawn.series.size(), std::size(series));
  for (std::size_t i = 0; i < std::size(series); ++i) {
    EXPECT_EQ(drawn.series[i].name, series[i].name);
    EXPECT_EQ(drawn.series[i].values, series[i].values) << series[i].name;
  }
}

TEST_F(JobRunChartTest, LabelsReadAsTheMessageWritesThem) {
  struct Case {
    const char* first_column;
    const char* label;
  };
  // Labels are text as the query gave it: 12.50 keeps its final zero, a NULL reads "NULL", and
  // quotes and braces pass through without being taken for a placeholder.
  const Case cases[] = {
      {"CAST('2026-12-15 08:30:05' AS DATETIME)", "2026-12-15 08:30:05"},
      {"TIME '-01:02:03'", "-01:02:03"},
      {"NULL", "NULL"},
      {"'น้ำ \"ที่\" {x}'", "น้ำ \"ที่\" {x}"},
      {"12.50", "12.50"},
  };
  for (const auto& c : cases) {
    run(chart_job(std::string("SELECT ") + c.first_column + " AS label, 1 AS n"));
    EXPECT_EQ(drawn.labels, std::vector<std::string>{c.label}) << c.first_column;
  }
}

TEST_F(JobRunChartTest, SixSeriesAtMost) {
  // "g" is the seventh numeric column. It is dropped by the limit, yet not listed among the
  // skipped columns, since those are the ones that hold no numbers.
  run(chart_job("SELECT 'x' AS label, 1 AS a, 2 AS b, 3 AS c, 4 AS d, 5 AS e, 6 AS f, 7 AS g"));
  ASSERT_EQ(drawn.series.size(), chart::MAX_SERIES);
  EXPECT_EQ(drawn.series.back().name, "f");
  EXPECT_TRUE(drawn.skipped_columns.empty());
}

TEST_F(JobRunChartTest, BarsKeepTheFirstSixtyRowsAndLinesKeepEveryRow) {
  const std::string sql = "SELECT ward, id FROM varnock_test.run_rows ORDER BY id";
  // The message and the chart have separate limits: 200 of the 350 rows go into the text, while
  // the bars stop at MAX_BARS.
  EXPECT_EQ(run(chart_job(sql, "bar")), "[ผู้ป่วยตามคลินิก] ส่งแล้ว (200/350 แถว + กราฟ) → OPD");
  EXPECT_EQ(drawn.labels.size(), chart::MAX_BARS);
  EXPECT_EQ(drawn.series.at(0).values.size(), chart::MAX_BARS);
  // The total still counts the whole result, so the drawing is told that there were more rows than
  // bars.
  EXPECT_EQ(drawn.total_rows, 350u);

  run(chart_job(sql, "line"));
  ASSERT_EQ(drawn.labels.size(), 350u);
  EXPECT_EQ(drawn.labels.back(), "ward-350");
  EXPECT_EQ(drawn.series.at(0).values.back(), 350.0);
}

TEST_F(JobRunChartTest, ThePhotoFollowsTheMessageAndPrecedesTheFile) {
  EXPECT_EQ(run(chart_job("SELECT ward, id FROM varnock_test.run_rows WHERE id <= 5")),
            "[ผู้ป่วยตามคลินิก] ส่งแล้ว (5/5 แถว + กราฟ) → OPD");
  EXPECT_TRUE(last_record.chart_sent);
  const auto requests = api.requests();
  // ASSERT, since requests[1] is read next.
  ASSERT_EQ(methods(), (std::vector<std::string>{"sendMessage", "sendPhoto"}));
  const auto& photo = requests[1];
  EXPECT_TRUE(photo.is_photo);
  EXPECT_EQ(photo.path, std::string("/bot") + TOKEN + "/sendPhoto");
  EXPECT_EQ(photo.chat_id, "-100");
  EXPECT_EQ(photo.caption, "ผู้ป่วยตามคลินิก (5 แถว)");
  EXPECT_EQ(photo.document_type, "image/png");
  EXPECT_EQ(photo.document, STAND_IN_PNG);

  Json both = chart_job("SELECT ward, id FROM varnock_test.run_rows WHERE id <= 3");
  both["attach_xlsx"] = true;
  EXPECT_EQ(run(both), "[ผู้ป่วยตามคลินิก] ส่งแล้ว (3/3 แถว + กราฟ + ไฟล์ 3 แถว) → OPD");
  // The first two entries stem from the run above; the second run adds the message, the photo and
  // then the file.
  EXPECT_EQ(methods(), (std::vector<std::string>{"sendMessage", "sendPhoto", "sendMessage",
                                                 "sendPhoto", "sendDocument"}));
}

TEST_F(JobRunChartTest, TheProgramsOwnDrawingSendsAWholePicture) {
  // Must be set before run(), which then leaves the host's drawer empty.
  real_drawing = true;
  EXPECT_EQ(run(chart_job("SELECT ward, id FROM varnock_test.run_rows WHERE id <= 5")),
            "[ผู้ป่วยตามคลินิก] ส่งแล้ว (5/5 แถว + กราฟ) → OPD");
  ASSERT_EQ(methods(), (std::vector<std::string>{"sendMessage", "sendPhoto"}));
  // The bytes are decoded as the API received them, so the check covers both drawing and upload.
  const auto picture = chart::readback::decode_png(api.requests()[1].document);
  ASSERT_TRUE(picture) << "the photo is no PNG";
  EXPECT_EQ(picture->width, chart::CHART_WIDTH);
  EXPECT_EQ(picture->height, chart::CHART_HEIGHT);
}

TEST_F(JobRunChartTest, TheWorkbookHoldsTheSameChartOverItsCells) {
  struct Case {
    const char* kind;
    const char* excel_kind;
    // Row 1 holds the headings, so sixty bars end at row 61 and 350 line points at row 351.
    const char* last_row;  // bars: the sixty drawn; lines: every row
  };
  const Case cases[] = {{"bar", "barChart", "61"}, {"line", "lineChart", "351"}};
  for (const auto& c : cases) {
    Json job = chart_job(
        "SELECT ward, id, 'x' AS note, id * 2 AS twice FROM varnock_test.run_rows ORDER BY id",
        c.kind);
    job["attach_xlsx"] = true;
    run(job);
    // The list grows over both cases; the workbook is sent last, so the final request is the
    // current case's file.
    const auto requests = api.requests();
    ASSERT_FALSE(requests.empty());
    ASSERT_TRUE(requests.back().is_document) << c.kind;
    // Written beside the application and temp folders, not into them, because TearDown() requires
    // both to be empty.
    const fs::path file = machine / "received.xlsx";
    test::write_file(file, requests.back().document);
    const nlohmann::json book = test::read_xlsx(file);
    fs::remove(file);
    const nlohmann::json& charts = book["sheets"][0]["charts"];
    ASSERT_EQ(charts.size(), 1u) << c.kind << book.dump();
    EXPECT_EQ(charts[0]["kind"], c.excel_kind);
    // The query fills columns A to D, so E stays empty and the chart starts at F.
    EXPECT_EQ(charts[0]["anchor"], "F2");  // one empty column after the data
    const std::string sheet = "'ผู้ป่วยตามคลินิก'!";
    // Column A gives the categories. "note" in C is text, so the two series come from B and D, and
    // their cell ranges must skip C.
    const Json expected = {{{"name", sheet + "$B$1"},
                            {"categories", sheet + "$A$2:$A$" + c.last_row},
                            {"values", sheet + "$B$2:$B$" + c.last_row}},
                           {{"name", sheet + "$D$1"},
                            {"categories", sheet + "$A$2:$A$" + c.last_row},
                            {"values", sheet + "$D$2:$D$" + c.last_row}}};
    EXPECT_EQ(charts[0]["series"], expected) << c.kind;
  }
}

TEST_F(JobRunChartTest, ARateLimitOnThePhotoIsWaitedOutAndThePhotoArrivesOnce) {
  // Replies are used up in the order of the requests: the message is accepted and the photo is
  // told to wait. The second attempt finds the script spent and is delivered.
  api.script({Reply::ok(), Reply::too_many(1)});
  EXPECT_EQ(run(chart_job("SELECT ward, id FROM varnock_test.run_rows WHERE id <= 3")),
            "[ผู้ป่วยตามคลินิก] ส่งแล้ว (3/3 แถว + กราฟ) → OPD");
  const auto requests = api.requests();
  ASSERT_EQ(methods(), (std::vector<std::string>{"sendMessage", "sendPhoto", "sendPhoto"}));
  EXPECT_FALSE(requests[1].delivered);
  EXPECT_TRUE(requests[2].delivered);
  // The repeated request must carry the full bytes, not whatever was left unsent after the first
  // attempt.
  EXPECT_EQ(requests[2].document, STAND_IN_PNG);  // the whole picture again
}

TEST_F(JobRunChartTest, APhotoThatFailsAfterTheMessageSaysTheMessageArrivedAndIsNotTriedAgain) {
  struct Case {
    const char* what;
    bool with_file;
    Reply reply;
  };
  const Case cases[] = {
      {"refused", false, Reply::refuse("Bad Request: PHOTO_INVALID_DIMENSIONS")},
      // The answer never came: the photo may be in the chat, so it is not sent again.
      {"connection lost", false, Reply::vanish()},
      {"refused, a file to follow", true, Reply::refuse("Bad Request: IMAGE_PROCESS_FAILED")},
  };
  for (const auto& c : cases) {
    // The same API serves all cases, so each one is measured by the difference and not by the
    // total.
    const std::size_t before = api.request_count();
    // The first reply lets the message through, so that the failure falls on the photo.
    api.script({Reply::ok(), c.reply});
    Json job = chart_job("SELECT ward, id FROM varnock_test.run_rows WHERE id <= 3");
    if (c.with_file) job["attach_xlsx"] = true;
    const std::string line = run(job);
    // The line must say that the message did arrive, or someone might run the job again and send
    // it twice.
    EXPECT_TRUE(
        line.starts_with("[ผู้ป่วยตามคลินิก] เกิดข้อผิดพลาด: ส่งข้อความแล้ว (3/3 แถว) → OPD "
                         "แต่ส่งกราฟไม่สำเร็จ: "))
        << c.what << ": " << line;
    // The added remark about the unsent Excel file belongs only to jobs that asked for one.
    EXPECT_EQ(line.ends_with(" จึงไม่ได้ส่งไฟล์ Excel"), c.with_file) << c.what << ": " << line;
    EXPECT_EQ(line.find(TOKEN), std::string::npos) << c.what;
    // One message and one photo: nothing again, and no file after a failed photo.
    EXPECT_EQ(api.request_count() - before, 2u) << c.what;
    // The run counts as failed although one message was delivered; both facts are kept in the
    // record.
    EXPECT_EQ(last_record.outcome, RunOutcome::failed) << c.what;
    EXPECT_EQ(last_record.messages_sent, 1u) << c.what;
    EXPECT_FALSE(last_record.chart_sent) << c.what;
    EXPECT_FALSE(last_record.can_clear) << c.what << ": a delivered message is never sent twice";
  }
}

TEST_F(JobRunChartTest, AChartThatCannotBeDrawnIsNamedAndTheMessageStillGoes) {
  // Stays set for both runs of this test.
  draw_failure = "ไม่มีคอลัมน์ตัวเลข";
  // A failed drawing costs only the chart. The line gives the reason and still lists the
  // non-numeric column, and the outcome remains "sent".
  EXPECT_EQ(run(chart_job("SELECT ward, 'a' AS note FROM varnock_test.run_rows WHERE id <= 2")),
            "[ผู้ป่วยตามคลินิก] ส่งแล้ว (2/2 แถว, ไม่ได้ส่งกราฟ: ไม่มีคอลัมน์ตัวเลข, "
            "กราฟไม่รวมคอลัมน์ที่ไม่ใช่ตัวเลข: note) → OPD");
  EXPECT_EQ(methods(), (std::vector<std::string>{"sendMessage"}));
  EXPECT_EQ(last_record.outcome, RunOutcome::sent);

  // A drawing failure doesn't hold back the file, unlike a photo that was refused by the API.
  Json both = chart_job("SELECT ward, id FROM varnock_test.run_rows WHERE id <= 2");
  both["attach_xlsx"] = true;
  EXPECT_EQ(run(both),
            "[ผู้ป่วยตามคลินิก] ส่งแล้ว (2/2 แถว + ไฟล์ 2 แถว, ไม่ได้ส่งกราฟ: ไม่มีคอลัมน์ตัวเลข) → OPD");
}

TEST_F(JobRunChartTest, UnknownOrAbsentKindsSendNoChart) {
  // Kinds that are not recognised, of the wrong type or null are treated as no chart, without a
  // remark in the log line.
  for (const Json& kind : {Json("none"), Json("pie"), Json(true), Json()}) {
    Json job = chart_job("SELECT ward, id FROM varnock_test.run_rows WHERE id <= 2");
    job["chart"] = kind;
    // Cleared for each kind, so that the check below speaks of this run alone.
    drawn_kind.reset();
    EXPECT_EQ(run(job), "[ผู้ป่วยตามคลินิก] ส่งแล้ว (2/2 แถว) → OPD") << kind.dump();
    EXPECT_FALSE(drawn_kind) << kind.dump();
  }
  // Four runs, four messages and no photo among them.
  EXPECT_EQ(methods(), std::vector<std::string>(4, "sendMessage"));
}

}  // namespace
}  // namespace varnock::jobs
