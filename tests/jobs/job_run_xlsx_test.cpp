// A run with "attach_xlsx": the real MariaDB test server, the fake Bot API, and the received
// workbook opened by a real reader (openpyxl) and checked cell by cell. Every folder is a Thai one,
// as on a PC of a user named สมชาย: the application folder, the working (install) folder and the
// system's temporary folder, and the last two must stay empty: scratch files belong in the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/file_io.h"
#include "connectors/global_init.h"
#include "jobs/job_run.h"
#include "jobs/job_run_snapshot.h"
#include "jobs/xlsx/run_attachment.h"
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

constexpr const char* TOKEN = "123456:xlsx-token-AAAA";

// The main window as a run sees it, with the run's work folder and lowered limits.
class XlsxHost final : public RunHost {
 public:
  XlsxHost(config::Document doc, fs::path folder)
      : doc_(std::move(doc)), folder_(std::move(folder)) {}

  std::optional<RunSnapshot> snapshot(const config::JobRecord& job) override {
    RunSnapshot snapshot = take_run_snapshot(doc_, job, nullptr, {});
    snapshot.work_folder = folder_;
    snapshot.xlsx_sheet_rows = sheet_rows;
    snapshot.xlsx_max_bytes = max_bytes;
    snapshot.xlsx_free_space = free_space;
    return snapshot;
  }
  void show_preview(Rows rows) noexcept override { previews.push_back(std::move(rows)); }
  void logmsg(std::string line) noexcept override { lines.push_back(std::move(line)); }

  config::Document doc_;
  fs::path folder_;
  std::uint64_t sheet_rows = 0;
  std::uint64_t max_bytes = 0;
  std::function<std::optional<std::uint64_t>(const fs::path&)> free_space;
  std::vector<Rows> previews;
  std::vector<std::string> lines;
};

class JobRunXlsxTest : public ::testing::Test {
 protected:
  // One Thai machine for the whole suite: the temporary folder and the working folder are the
  // process's, so they are set once.
  static void SetUpTestSuite() {
    connectors::global_init();
    machine = test::make_temp_dir("varnock-xlsx-machine");
    const fs::path temp = machine / fs::path(u8"ชั่วคราว");
    const fs::path install = machine / fs::path(u8"โปรแกรม วาร์นอค");
    fs::create_directories(temp);
    fs::create_directories(install);
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
      test::set_env(name, config::file_io::path_text(temp));
    }
    fs::current_path(install);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::current_path(machine.parent_path(), ignored);
    fs::remove_all(machine, ignored);
  }

  void SetUp() override {
    ASSERT_NO_THROW(test::ensure_run_rows());
    folder = machine / fs::path(u8"Users") / fs::path(u8"สมชาย") / "AppData" / "Roaming" /
             ("Varnock-" + std::to_string(++runs));
    fs::create_directories(folder);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    EXPECT_TRUE(fs::is_empty(machine / fs::path(u8"ชั่วคราว")))
        << "a scratch file in the temp folder";
    EXPECT_TRUE(fs::is_empty(fs::current_path())) << "a scratch file in the working folder";
  }

  // Runs one job on this thread and gives its one line.
  std::string run(Json job, std::uint64_t sheet_rows = 0, std::uint64_t max_bytes = 0,
                  std::function<std::optional<std::uint64_t>(const fs::path&)> free_space = {}) {
    Json whole = {{"db", test::test_db_settings()},
                  {"telegram", {{"unit", "OPD"}, {"bot_token", TOKEN}, {"chat_id", "-100"}}},
                  {"jobs", Json::array({std::move(job)})},
                  {"telegram_list", Json::array()},
                  {"telegram_api_url", api.url()}};
    XlsxHost host(config::Document(std::move(whole)), folder);
    host.sheet_rows = sheet_rows;
    host.max_bytes = max_bytes;
    host.free_space = std::move(free_space);
    run_job_steps(host, host.doc_.jobs().at(0));
    EXPECT_EQ(host.lines.size(), 1u);
    return host.lines.empty() ? std::string() : host.lines.back();
  }

  std::vector<test::ReceivedRequest> documents() const {
    std::vector<test::ReceivedRequest> found;
    for (auto& request : api.requests()) {
      if (request.is_document) found.push_back(request);
    }
    return found;
  }

  // The received document as openpyxl reads it.
  Json read_document(const test::ReceivedRequest& request) const {
    const fs::path file = folder.parent_path() / (folder.filename().string() + "-received.xlsx");
    test::write_file(file, request.document);
    Json sheets = test::read_xlsx(file);
    fs::remove(file);
    return sheets;
  }

  // Nothing of a run stays in its folder.
  bool folder_is_empty() const { return fs::is_empty(folder); }

  static inline fs::path machine;
  static inline int runs = 0;
  FakeBotApi api;
  fs::path folder;
};

Json job_with(std::string sql, std::string message = "รายงาน\n{id}") {
  return {{"name", "รายชื่อผู้ป่วย"},
          {"sql", std::move(sql)},
          {"message", std::move(message)},
          {"attach_xlsx", true}};
}

TEST_F(JobRunXlsxTest, EveryValueArrivesAsItIsInTheDatabase) {
  const std::string line = run(job_with(
      "SELECT 'สมชาย ใจดี' AS name, '0001234' AS hn, CAST(-12.340 AS DECIMAL(10,3)) AS amount,"
      " CAST('-12345678901234567890.123456789' AS DECIMAL(40,9)) AS huge,"
      " CAST(9007199254740993 AS SIGNED) AS big, CAST(18446744073709551615 AS UNSIGNED) AS ubig,"
      " 123456789012 AS twelve, DATE '2026-12-15' AS visit,"
      " CAST('2026-12-15 08:30:05.250000' AS DATETIME(6)) AS arrived,"
      " TIME '-838:59:59' AS span, NULL AS nothing, 1 AS id, 2 AS id, x'00ff' AS raw,"
      " 1.5e0 AS ratio, DATE '1899-12-31' AS old, '' AS empty",
      "รายงาน {name}"));
  EXPECT_EQ(line, "[รายชื่อผู้ป่วย] ส่งแล้ว (1/1 แถว + ไฟล์ 1 แถว) → OPD");

  const auto requests = api.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].is_document);  // the text first
  const auto& document = requests[1];
  ASSERT_TRUE(document.is_document);
  EXPECT_EQ(document.path, std::string("/bot") + TOKEN + "/sendDocument");
  EXPECT_EQ(document.chat_id, "-100");
  EXPECT_EQ(document.caption, "รายชื่อผู้ป่วย (1 แถว)");
  EXPECT_TRUE(document.document_name.starts_with("รายชื่อผู้ป่วย 20")) << document.document_name;
  EXPECT_TRUE(document.document_name.ends_with(".xlsx")) << document.document_name;
  EXPECT_EQ(document.document_type,
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

  const Json book = read_document(document);
  ASSERT_EQ(book["sheets"].size(), 1u);
  const Json& sheet = book["sheets"][0];
  EXPECT_EQ(sheet["name"], "รายชื่อผู้ป่วย");
  EXPECT_EQ(sheet["freeze"], "A2");
  ASSERT_EQ(sheet["rows"].size(), 2u);

  struct Cell {
    const char* header;
    const char* type;
    Json value;
    const char* format;
  };
  const Cell expected[] = {
      {"name", "str", "สมชาย ใจดี", "General"},
      {"hn", "str", "0001234", "General"},
      {"amount", "float", "-12.34", "0.000"},
      {"huge", "str", "-12345678901234567890.123456789", "General"},
      {"big", "str", "9007199254740993", "General"},
      {"ubig", "str", "18446744073709551615", "General"},
      {"twelve", "int", "123456789012", "0"},
      {"visit", "datetime", "2026-12-15T00:00:00", "yyyy-mm-dd"},
      {"arrived", "datetime", "2026-12-15T08:30:05.250000", "yyyy-mm-dd hh:mm:ss"},
      {"span", "str", "-838:59:59", "General"},
      {"nothing", "NoneType", nullptr, "General"},
      {"id", "int", "1", "0"},
      {"id_2", "int", "2", "0"},
      {"raw", "str", "0x00FF", "General"},
      {"ratio", "float", "1.5", "General"},
      {"old", "str", "1899-12-31", "General"},
      {"empty", "NoneType", nullptr, "General"},
  };
  const Json& header = sheet["rows"][0];
  const Json& values = sheet["rows"][1];
  ASSERT_EQ(header.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Cell& want = expected[i];
    EXPECT_EQ(header[i]["value"], want.header) << i;
    EXPECT_TRUE(sheet["header_bold"][i].get<bool>()) << want.header;
    EXPECT_EQ(values[i]["type"], want.type) << want.header;
    EXPECT_EQ(values[i]["value"], want.value) << want.header;
    EXPECT_EQ(values[i]["format"], want.format) << want.header;
  }
  // Widths follow the content: the long decimal's column is wider than the id's.
  EXPECT_GT(sheet["widths"]["D"].get<double>(), sheet["widths"]["L"].get<double>());
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, TheMessageShowsTwoHundredRowsAndTheFileHoldsThemAll) {
  EXPECT_EQ(run(job_with("SELECT id, ward FROM varnock_test.run_rows ORDER BY id")),
            "[รายชื่อผู้ป่วย] ส่งแล้ว (200/350 แถว + ไฟล์ 350 แถว) → OPD");
  const auto received = documents();
  ASSERT_EQ(received.size(), 1u);
  const Json rows = read_document(received[0])["sheets"][0]["rows"];
  ASSERT_EQ(rows.size(), 351u);
  EXPECT_EQ(rows[350][0]["value"], "350");
  EXPECT_EQ(rows[350][1]["value"], "ward-350");
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, BeyondTheRowsOfASheetTheResultGoesOnOnFurtherSheets) {
  // Five rows a sheet, the header included: four rows of data on each.
  EXPECT_EQ(run(job_with("SELECT id FROM varnock_test.run_rows WHERE id <= 10 ORDER BY id"), 5),
            "[รายชื่อผู้ป่วย] ส่งแล้ว (10/10 แถว + ไฟล์ 10 แถว) → OPD");
  const Json sheets = read_document(documents().at(0))["sheets"];
  ASSERT_EQ(sheets.size(), 3u);
  const char* names[] = {"รายชื่อผู้ป่วย", "รายชื่อผู้ป่วย (2)", "รายชื่อผู้ป่วย (3)"};
  int next_id = 1;
  for (std::size_t s = 0; s < 3; ++s) {
    EXPECT_EQ(sheets[s]["name"], names[s]);
    EXPECT_EQ(sheets[s]["freeze"], "A2");
    const Json& rows = sheets[s]["rows"];
    EXPECT_EQ(rows[0][0]["value"], "id");
    for (std::size_t r = 1; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r][0]["value"], std::to_string(next_id++));
    }
  }
  EXPECT_EQ(next_id, 11);
}

TEST_F(JobRunXlsxTest, NoTextMeansNoFile) {
  EXPECT_EQ(run(job_with("SELECT id FROM varnock_test.run_rows WHERE id < 0")),
            "[รายชื่อผู้ป่วย] ไม่มีข้อมูล -> ข้าม");
  Json job = job_with("SELECT id FROM varnock_test.run_rows WHERE id < 0");
  job["skip_when_empty"] = false;
  EXPECT_EQ(run(job), "[รายชื่อผู้ป่วย] ไม่มีข้อความจะส่ง");
  EXPECT_EQ(api.request_count(), 0u);
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, AFileLargerThanABotMaySendStaysBehindAndTheLineSaysHowLarge) {
  const std::string line =
      run(job_with("SELECT id, ward FROM varnock_test.run_rows ORDER BY id"), 0, 1024);
  EXPECT_TRUE(line.starts_with("[รายชื่อผู้ป่วย] ส่งแล้ว (200/350 แถว, ไม่ได้แนบไฟล์ Excel: ไฟล์ใหญ่ "))
      << line;
  EXPECT_NE(line.find(" MB เกินขีดจำกัด 0.0 MB ของ Telegram) → OPD"), std::string::npos) << line;
  EXPECT_EQ(api.request_count(), 1u);  // the text alone
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, AResultThatWouldPassTheLimitStopsEarlyAndAFileThatFitsIsNeverStopped) {
  // Hashes barely compress: 20,000 rows make a file of several hundred KB.
  const Json job =
      job_with("SELECT seq AS id, MD5(seq) AS code FROM varnock_test.seq_1_to_20000 ORDER BY seq");
  EXPECT_EQ(run(job), "[รายชื่อผู้ป่วย] ส่งแล้ว (200/20000 แถว + ไฟล์ 20000 แถว) → OPD");
  ASSERT_EQ(documents().size(), 1u);
  const std::uint64_t whole = documents()[0].document.size();

  // The file's size: sent whole, the count never stops a file that fits. The zipped creation
  // time of the next file may take a byte or two more, so the limit leaves that much room.
  EXPECT_EQ(run(job, 0, whole + 64), "[รายชื่อผู้ป่วย] ส่งแล้ว (200/20000 แถว + ไฟล์ 20000 แถว) → OPD");
  EXPECT_EQ(documents().size(), 2u);

  // Half of it: stopped once the zipped rows pass the limit, well before the last row.
  const std::string line = run(job, 0, whole / 2);
  const std::string start =
      "[รายชื่อผู้ป่วย] ส่งแล้ว (200/20000 แถว, ไม่ได้แนบไฟล์ Excel: ไฟล์จะใหญ่เกินขีดจำกัด " +
      megabytes_text(whole / 2) + " ของ Telegram จึงหยุดเขียนที่แถว ";
  ASSERT_TRUE(line.starts_with(start)) << line;
  const std::uint64_t stopped_at = std::stoull(line.substr(start.size()));
  EXPECT_GT(stopped_at, 5'000u) << line;
  EXPECT_LT(stopped_at, 15'000u) << line;
  EXPECT_TRUE(line.ends_with(" จาก 20000) → OPD")) << line;
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, NoRoomOnTheDiskForALargeResultIsTheRunsFailureAndTheTextStillGoes) {
  // 350 rows of 5,000 characters: past the spool's memory, so the disk's room is asked.
  const Json job = job_with("SELECT id, REPEAT('x', 5000) AS note FROM varnock_test.run_rows");
  std::vector<fs::path> asked;
  const std::string line = run(job, 0, 0, [&](const fs::path& where) {
    asked.push_back(where);
    return std::optional<std::uint64_t>(20 << 20);
  });
  EXPECT_TRUE(
      line.starts_with("[รายชื่อผู้ป่วย] เกิดข้อผิดพลาด: ส่งข้อความแล้ว (200/350 แถว) → OPD "
                       "แต่สร้างไฟล์ Excel ไม่ได้: พื้นที่ว่างบนดิสก์ของโฟลเดอร์โปรแกรมเหลือ 20 MB "
                       "ไม่พอ: ผลลัพธ์นี้ต้องใช้ที่ชั่วคราวอย่างน้อย "))
      << line;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], folder);
  EXPECT_EQ(api.request_count(), 1u);  // the text alone
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, AQueryThatFailsAfterItsRowsFilledTheSpoolLeavesNothingBehind) {
  // Three MB of rows on the disk, then the server fails the statement (a subquery of two rows).
  const std::string line = run(job_with(
      "SELECT seq AS id, REPEAT('x', 1000) AS note,"
      " IF(seq < 3000, seq, (SELECT 1 UNION SELECT 2)) AS late FROM varnock_test.seq_1_to_5000"));
  EXPECT_TRUE(line.starts_with("[รายชื่อผู้ป่วย] เกิดข้อผิดพลาด: ")) << line;
  EXPECT_EQ(api.request_count(), 0u);
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, AFileThatFailsAfterTheTextIsTheRunsOneFailureAndSaysTheTextArrived) {
  struct Case {
    const char* what;
    std::vector<Reply> replies;
    std::size_t document_requests;
  };
  const Case cases[] = {
      {"refused", {Reply::ok(), Reply::refuse("Bad Request: file is too big")}, 1},
      // The answer never came: the file may be in the chat, so it is not sent again.
      {"connection lost", {Reply::ok(), Reply::vanish()}, 1},
  };
  for (const auto& c : cases) {
    const auto before = documents().size();
    api.script(c.replies);
    const std::string line = run(job_with("SELECT id FROM varnock_test.run_rows WHERE id <= 3"));
    EXPECT_TRUE(
        line.starts_with("[รายชื่อผู้ป่วย] เกิดข้อผิดพลาด: ส่งข้อความแล้ว (3/3 แถว) → OPD "
                         "แต่ส่งไฟล์ Excel ไม่สำเร็จ: "))
        << c.what << ": " << line;
    EXPECT_EQ(line.find(TOKEN), std::string::npos) << c.what;
    EXPECT_EQ(documents().size() - before, c.document_requests) << c.what;
    EXPECT_TRUE(folder_is_empty()) << c.what;
  }
}

TEST_F(JobRunXlsxTest, ARateLimitOnTheFileIsWaitedOutAndTheFileGoesOnce) {
  api.script({Reply::ok(), Reply::too_many(1)});
  EXPECT_EQ(run(job_with("SELECT id FROM varnock_test.run_rows WHERE id <= 3")),
            "[รายชื่อผู้ป่วย] ส่งแล้ว (3/3 แถว + ไฟล์ 3 แถว) → OPD");
  const auto received = documents();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_FALSE(received[0].delivered);
  EXPECT_TRUE(received[1].delivered);
  EXPECT_EQ(received[1].document, received[0].document);  // the whole file again, not a part
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, AFailedQueryLeavesNoFile) {
  const std::string line = run(job_with("SELECT * FROM varnock_test.no_such_table"));
  EXPECT_TRUE(line.starts_with("[รายชื่อผู้ป่วย] เกิดข้อผิดพลาด: ")) << line;
  EXPECT_EQ(api.request_count(), 0u);
  EXPECT_TRUE(folder_is_empty());
}

TEST_F(JobRunXlsxTest, AFolderThatCannotTakeTheFileStillLetsTheTextGo) {
  fs::remove_all(folder);  // the application folder is gone
  const std::string line = run(job_with("SELECT 1 AS id"));
  EXPECT_TRUE(
      line.starts_with("[รายชื่อผู้ป่วย] เกิดข้อผิดพลาด: ส่งข้อความแล้ว (1/1 แถว) → OPD "
                       "แต่สร้างไฟล์ Excel ไม่ได้: cannot create the scratch file"))
      << line;
  EXPECT_EQ(api.request_count(), 1u);
  fs::create_directory(folder);
}

}  // namespace
}  // namespace varnock::jobs
