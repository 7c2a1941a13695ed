// The whole program as a user meets it: the built executable under X with a configuration
// prepared here, a login typed with real key events, then the reports of the next minute at a
// fake Bot API and their lines in logs/app.log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/fake_bot_api.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/test_db.h"
#include "tests/support/xlsx_reader.h"
#include "tests/whole_program/child_process.h"
#include "tests/whole_program/x_display.h"
#include "util/utf8.h"

namespace varnock::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::system_clock;
using std::chrono::seconds;

constexpr std::string_view DATABASE = "varnock_whole_program";
constexpr std::string_view USER = "wp-operator";
constexpr std::string_view TOKEN_A = "700001:AAwholeProgramTokenA";
constexpr std::string_view TOKEN_B = "700002:AAwholeProgramTokenB";
constexpr std::string_view CHAT_A = "-1001001";
constexpr std::string_view CHAT_B = "-1001002";
constexpr std::string_view CHAT_DISABLED = "-1001003";
constexpr std::string_view DEFAULT_UNIT = "หน่วยหลัก";
constexpr std::string_view PHARMACY_UNIT = "ห้องยา";
constexpr std::string_view JOB_A = "ยอดผู้ป่วยนอกรายวัน";
constexpr std::string_view JOB_B = "รายชื่อผู้ป่วย 350 ราย";

// Thai weekday names in the order of std::tm::tm_wday (Sunday first).
constexpr std::string_view THAI_WEEKDAYS[] = {"อาทิตย์",  "จันทร์", "อังคาร", "พุธ",
                                              "พฤหัสบดี", "ศุกร์",  "เสาร์"};

// The Bangkok wall clock: UTC+7, without daylight saving.
std::tm bangkok(Clock::time_point when) {
  const std::time_t t = Clock::to_time_t(when) + 7 * 3600;
  std::tm parts{};
  gmtime_r(&t, &parts);
  return parts;
}

Clock::time_point start_of_next_minute(Clock::time_point when) {
  return std::chrono::floor<std::chrono::minutes>(when) + std::chrono::minutes(1);
}

bool wait_until(const std::function<bool()>& done, Clock::time_point deadline) {
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string with_grouping(long long whole) {
  std::string digits = std::to_string(whole);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return digits;
}

std::string random_password() {
  std::random_device random;
  return "wp-" + std::to_string(random() % 100000000);
}

// --- The first job: Thai text, a number with grouping, a date with a pattern, and a "\n" escape
// that the run turns into a line break.

constexpr std::string_view TEMPLATE_A =
    "📊 รายงานผู้ป่วยนอก\n{ward}: {visits:,} ราย\\nวันที่ {day:%d/%m/%Y}";

void create_ward_visits() {
  admin_sql(
      "USE varnock_whole_program;"
      "CREATE TABLE ward_visits (id INT PRIMARY KEY, ward VARCHAR(60), visits INT, day DATE);"
      "INSERT INTO ward_visits VALUES"
      " (1, 'อายุรกรรม', 1234567, '2025-01-31'),"
      " (2, 'กุมารเวชกรรม', 890, '2025-02-01'),"
      " (3, 'ศัลยกรรม', 12000, '2024-02-29')");
}

const std::string EXPECTED_A =
    "📊 รายงานผู้ป่วยนอก\n"
    "อายุรกรรม: 1,234,567 ราย\nวันที่ 31/01/2025\n"
    "กุมารเวชกรรม: 890 ราย\nวันที่ 01/02/2025\n"
    "ศัลยกรรม: 12,000 ราย\nวันที่ 29/02/2024";

// --- The second job: 350 rows, of which the message holds the first 200, cut into chunks.

constexpr std::string_view TEMPLATE_B = "รายชื่อผู้ป่วยวันนี้\n{n:>3}. {name} ยอด {amount:,.2f} บาท";
constexpr std::string_view SQL_B =
    "WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 350)\n"
    "SELECT n, CONCAT('ผู้ป่วยรายที่ ', n) AS name, n * 1234.5 AS amount FROM seq ORDER BY n";

std::vector<std::string> expected_lines_b() {
  std::vector<std::string> lines{"รายชื่อผู้ป่วยวันนี้"};
  for (int n = 1; n <= 200; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%3d", n);
    const long long cents = n * 123450LL;
    lines.push_back(std::string(number) + ". ผู้ป่วยรายที่ " + std::to_string(n) + " ยอด " +
                    with_grouping(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                    std::to_string(cents % 10) + " บาท");
  }
  return lines;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "\n") + part;
  return out;
}

Json job(std::string_view name, Json days, Json times, Json rest) {
  Json record{{"name", name}, {"days", std::move(days)}, {"times", std::move(times)}};
  for (auto& [key, value] : rest.items()) record[key] = value;
  return record;
}

// The next minute, reached early in the current one so that start-up and login end well before
// it; its Bangkok time and its "HH:MM" token.
struct FireMinute {
  Clock::time_point at;
  std::tm bangkok{};
  char token[8] = {};
};

FireMinute next_fire_minute() {
  if (bangkok(Clock::now()).tm_sec > 30) {
    std::this_thread::sleep_until(start_of_next_minute(Clock::now()) + seconds(1));
  }
  FireMinute minute;
  minute.at = start_of_next_minute(Clock::now());
  minute.bangkok = bangkok(minute.at);
  std::snprintf(minute.token, sizeof minute.token, "%02d:%02d", minute.bangkok.tm_hour,
                minute.bangkok.tm_min);
  return minute;
}

// A plain configuration as a person would write it by hand: the loader takes it as it is.
Json prepared_config(const std::string& api_url, const std::string& password,
                     const std::string& time_token, std::string_view weekday) {
  Json db = test_db_settings();
  db["database"] = DATABASE;
  return Json{
      {"db", db},
      {"telegram", {{"unit", DEFAULT_UNIT}, {"bot_token", ""}, {"chat_id", ""}}},
      {"telegram_list",
       Json::array({{{"unit", PHARMACY_UNIT}, {"bot_token", TOKEN_B}, {"chat_id", CHAT_B}}})},
      {"jobs", Json::array({
                   job(JOB_A, Json::array(), {"*"},
                       {{"bot_token", TOKEN_A},
                        {"chat_id", CHAT_A},
                        {"enabled", true},
                        {"message", TEMPLATE_A},
                        {"sql", "SELECT ward, visits, day FROM ward_visits ORDER BY id"}}),
                   job(JOB_B, {weekday}, {time_token},
                       {{"unit", PHARMACY_UNIT},
                        {"message", TEMPLATE_B},
                        {"sql", SQL_B},
                        {"attach_xlsx", true}}),
                   job("งานที่ปิดไว้", Json::array(), {"*"},
                       {{"bot_token", TOKEN_A},
                        {"chat_id", CHAT_DISABLED},
                        {"enabled", false},
                        {"message", "ไม่ควรถูกส่ง"},
                        {"sql", "SELECT 1 AS a"}}),
               })},
      {"users", Json::array({{{"username", USER}, {"password", password}}})},
      {"telegram_api_url", api_url},
  };
}

// The messages (or, with `documents`, the files) sent to one chat, in order.
std::vector<ReceivedRequest> requests_to(const FakeBotApi& api, std::string_view chat_id,
                                         bool documents = false) {
  std::vector<ReceivedRequest> out;
  for (const ReceivedRequest& request : api.requests()) {
    if (request.chat_id == chat_id && request.is_document == documents) out.push_back(request);
  }
  return out;
}

std::size_t count_occurrences(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The program under test: the Linux build's own executable, or, when VARNOCK_WHOLE_PROGRAM_EXE
// names a Windows build's varnock.exe, that program under Wine (scripts/test-windows). Wine gives
// a Windows process its own APPDATA, so the command interpreter sets it for the program.
struct ProgramUnderTest {
  std::vector<std::string> argv;
  std::map<std::string, std::string> environment;
  bool windows = false;
};

std::string windows_path(const fs::path& unix_path) {
  std::string text = "Z:" + fs::absolute(unix_path).string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

ProgramUnderTest program_under_test(const fs::path& appdata) {
  const char* exe = std::getenv("VARNOCK_WHOLE_PROGRAM_EXE");
  if (exe == nullptr || *exe == '\0') {
    return {{VARNOCK_BINARY_DIR "/varnock"}, {{"APPDATA", appdata.string()}}, false};
  }
  const std::string command = "set APPDATA=" + windows_path(appdata) + "&& " + windows_path(exe);
  return {{VARNOCK_SOURCE_DIR "/scripts/windows/wine-run", "cmd", "/c", command}, {}, true};
}

// The program's login window, once it is up; nothing when the program ended or 30 s passed.
std::optional<std::string> wait_for_login_window(ChildProcess& app) {
  std::optional<std::string> login;
  wait_until(
      [&] {
        login = find_window_by_title("เข้าสู่ระบบ");
        return login.has_value() || !app.running();
      },
      Clock::now() + seconds(30));
  return login;
}

// Ends the program however it was started: under Wine the command interpreter's end does not end
// the program it started.
void end_program(ChildProcess& app, const ProgramUnderTest& program) {
  if (program.windows) {
    run_program(
        {VARNOCK_SOURCE_DIR "/scripts/windows/wine-run", "taskkill", "/F", "/IM", "varnock.exe"},
        false);
  }
  app.stop();
}

class WholeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream display_file(WHOLE_PROGRAM_XVFB_DIR "/display");
    std::string display;
    ASSERT_TRUE(display_file >> display) << "no X display in " WHOLE_PROGRAM_XVFB_DIR;
    setenv("DISPLAY", display.c_str(), 1);  // for xdotool and xwd
    // Under Wine: the same display, in the Wine session of that display (scripts/windows/wine-run).
    setenv("VARNOCK_WINE_DISPLAY_DIR", WHOLE_PROGRAM_XVFB_DIR, 1);

    fs::remove_all(run_dir_);
    fs::create_directories(app_dir_);
    admin_sql("DROP DATABASE IF EXISTS " + std::string(DATABASE) + "; CREATE DATABASE " +
              std::string(DATABASE) + " CHARACTER SET utf8mb4");
  }

  void TearDown() override {
    if (HasFailure()) {
      save_screenshot(run_dir_ / "screen-at-failure.png");
      std::printf("The run's files are kept in %s\n", run_dir_.c_str());
    }
  }

  // Logs in as a user would: finds the login window by its title, Tabs into the user entry,
  // types the name, Tab, the password, Enter; succeeds once the main window has started.
  ::testing::AssertionResult type_login(ChildProcess& app, const ProgramUnderTest& program,
                                        const std::string& password) {
    const std::optional<std::string> login = wait_for_login_window(app);
    if (!login) {
      return ::testing::AssertionFailure()
             << "no login window; the program's output is in " << run_dir_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(program.windows ? 1500 : 0));
    save_screenshot(run_dir_ / "login-window.png");
    focus_window(*login);
    press_key("Tab");
    type_text(USER);
    press_key("Tab");
    type_text(password);
    press_key("Return");
    if (!wait_until(
            [&] { return read_file(app_log_).find("Program started") != std::string::npos; },
            Clock::now() + seconds(20))) {
      return ::testing::AssertionFailure()
             << "the main window did not come up after the typed login";
    }
    return ::testing::AssertionSuccess();
  }

  const fs::path run_dir_ = fs::path(VARNOCK_BINARY_DIR) / "whole-program-run";
  const fs::path appdata_ = run_dir_ / "appdata";
  const fs::path app_dir_ = appdata_ / "Varnock";
  const fs::path app_log_ = app_dir_ / "logs" / "app.log";
};

TEST_F(WholeProgram, TypedLoginThenTheNextMinutesReportsArriveOnceInOrder) {
  create_ward_visits();
  FakeBotApi api;

  // Begin early in a minute, so that start-up and login end well before the next one; that
  // minute then fires the "*" job once and the job timed for it once.
  const FireMinute minute = next_fire_minute();
  const Clock::time_point target = minute.at;
  const std::tm& at = minute.bangkok;
  const char* time_token = minute.token;
  const std::string password = random_password();
  {
    std::ofstream out(app_dir_ / "config.json", std::ios::binary);
    out << prepared_config(api.url(), password, time_token, THAI_WEEKDAYS[at.tm_wday]).dump(2);
  }

  const ProgramUnderTest program = program_under_test(appdata_);
  ChildProcess app(program.argv, program.environment, run_dir_ / "varnock-output.txt");

  ASSERT_TRUE(type_login(app, program, password));
  // The start-up line is queued for the log a moment before the window is mapped.
  EXPECT_TRUE(
      wait_until([] { return !find_window_by_title("เข้าสู่ระบบ"); }, Clock::now() + seconds(5)));
  EXPECT_TRUE(wait_until([] { return find_window_by_title("Varnock (MySQL)").has_value(); },
                         Clock::now() + seconds(5)));
  ASSERT_LT(Clock::now(), target) << "start-up and login ran past the minute the jobs wait for";

  // The minute has delivered when the first job's message and all of the second's text are in.
  const std::vector<std::string> lines_b = expected_lines_b();
  const std::string text_b = joined(lines_b);
  const auto texts_to = [&api](std::string_view chat_id) {
    std::vector<std::string> texts;
    for (const ReceivedRequest& request : requests_to(api, chat_id)) texts.push_back(request.text);
    return texts;
  };
  const std::string sent_a =
      "[" + std::string(JOB_A) + "] ส่งแล้ว (3/3 แถว) → " + std::string(DEFAULT_UNIT);
  const std::string sent_b = "[" + std::string(JOB_B) + "] ส่งแล้ว (200/350 แถว + ไฟล์ 350 แถว) → " +
                             std::string(PHARMACY_UNIT);
  const bool delivered = wait_until(
      [&] {
        const std::string log = read_file(app_log_);
        return !texts_to(CHAT_A).empty() && joined(texts_to(CHAT_B)).size() >= text_b.size() &&
               !requests_to(api, CHAT_B, true).empty() && log.find(sent_a) != std::string::npos &&
               log.find(sent_b) != std::string::npos;
      },
      target + seconds(45));
  // A late duplicate would come within moments; the next minute (another "*" run) must not.
  std::this_thread::sleep_for(seconds(3));
  save_screenshot(run_dir_ / "main-window.png");
  ASSERT_LT(Clock::now(), target + seconds(58));
  end_program(app, program);
  EXPECT_TRUE(delivered) << "the target minute's reports did not all arrive within 45 s";

  // The "*" job: one message, its bot and chat, exactly the rendered text.
  const auto to_a = requests_to(api, CHAT_A);
  ASSERT_EQ(to_a.size(), 1u);
  EXPECT_EQ(to_a[0].text, EXPECTED_A);
  EXPECT_EQ(to_a[0].path, "/bot" + std::string(TOKEN_A) + "/sendMessage");
  ASSERT_EQ(to_a[0].form.size(), 2u);
  EXPECT_EQ(to_a[0].form[0].first, "chat_id");
  EXPECT_EQ(to_a[0].form[1].first, "text");

  // The timed job: header and 200 of its 350 rows, through the unit's bot, in chunks that read
  // back as the whole text in order, each as full as whole lines allow.
  const auto to_b = requests_to(api, CHAT_B);
  ASSERT_GE(to_b.size(), 3u);  // 201 lines of about 45 characters: over 9,000 in all
  EXPECT_EQ(joined(texts_to(CHAT_B)), text_b);
  std::size_t longest_line = 0;
  for (const auto& line : lines_b) {
    longest_line = std::max(longest_line, util::count_code_points(line));
  }
  for (std::size_t i = 0; i < to_b.size(); ++i) {
    const std::size_t length = util::count_code_points(to_b[i].text);
    EXPECT_LE(length, 3899u) << "chunk " << i;
    if (i + 1 < to_b.size()) {
      EXPECT_GT(length + longest_line + 1, 3899u) << "chunk " << i << " closed early";
    }
    EXPECT_EQ(to_b[i].path, "/bot" + std::string(TOKEN_B) + "/sendMessage");
  }

  // After its text, the whole result as an Excel file, every row in its place.
  const auto files_b = requests_to(api, CHAT_B, true);
  ASSERT_EQ(files_b.size(), 1u);
  EXPECT_GT(files_b[0].received_at, to_b.back().received_at);
  EXPECT_EQ(files_b[0].caption, std::string(JOB_B) + " (350 แถว)");
  EXPECT_TRUE(files_b[0].document_name.starts_with(std::string(JOB_B) + " 20"));
  write_file(run_dir_ / "received.xlsx", files_b[0].document);
  const nlohmann::json sheet = read_xlsx(run_dir_ / "received.xlsx")["sheets"][0];
  EXPECT_EQ(sheet["name"], "รายชื่อผู้ป่วย 350 ราย");
  ASSERT_EQ(sheet["rows"].size(), 351u);
  for (int n = 1; n <= 350; ++n) {
    const nlohmann::json& row = sheet["rows"][n];
    ASSERT_EQ(row[0]["value"], std::to_string(n));
    ASSERT_EQ(row[1]["value"], "ผู้ป่วยรายที่ " + std::to_string(n));
    ASSERT_DOUBLE_EQ(std::stod(row[2]["value"].get<std::string>()), n * 1234.5);
  }
  // Nothing of it stays in the application folder.
  for (const auto& entry : fs::directory_iterator(app_dir_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("xlsx_")) << entry.path();
  }

  EXPECT_TRUE(requests_to(api, CHAT_DISABLED).empty()) << "a disabled job was sent";
  EXPECT_EQ(api.request_count(), to_a.size() + to_b.size() + files_b.size());

  // The file log: the start line once, then one "sent" line for each run, and no bot token.
  const std::string log = read_file(app_log_);
  EXPECT_EQ(count_occurrences(log, "[INFO] Program started"), 1u) << log;
  EXPECT_EQ(count_occurrences(log, "[INFO] " + sent_a), 1u) << log;
  EXPECT_EQ(count_occurrences(log, "[INFO] " + sent_b), 1u) << log;
  EXPECT_LT(log.find("Program started"), log.find(sent_a));
  const std::string output = read_file(run_dir_ / "varnock-output.txt");
  for (std::string_view token : {TOKEN_A, TOKEN_B}) {
    const std::string secret(token.substr(token.find(':') + 1));
    EXPECT_EQ(log.find(secret), std::string::npos) << "a bot token reached app.log";
    EXPECT_EQ(output.find(secret), std::string::npos) << "a bot token reached the output";
  }
}

// The hospital's database restarts at 08:30: the run fails, and with second tries on, the report
// goes a minute later, once, with both runs in the history.
TEST_F(WholeProgram, ADatabaseAwayAtTheFireTimeDeliversTheReportOnASecondTry) {
  create_ward_visits();
  FakeBotApi api;
  Json db = test_db_settings();
  db["database"] = DATABASE;
  TcpRelay relay(db["port"].get<int>());
  db["port"] = relay.port();
  relay.set_down(true);

  const FireMinute minute = next_fire_minute();
  const Clock::time_point target = minute.at;
  const std::tm& at = minute.bangkok;
  const char* time_token = minute.token;
  const std::string password = random_password();
  constexpr std::string_view JOB = "รายงานเช้า";
  {
    Json config{
        {"db", db},
        {"telegram", {{"unit", DEFAULT_UNIT}, {"bot_token", TOKEN_A}, {"chat_id", CHAT_A}}},
        {"jobs",
         Json::array({job(JOB, Json::array(), {time_token},
                          {{"message", TEMPLATE_A},
                           {"sql", "SELECT ward, visits, day FROM ward_visits ORDER BY id"}})})},
        {"users", Json::array({{{"username", USER}, {"password", password}}})},
        {"telegram_api_url", api.url()},
        {"retry_failed_runs", true},
    };
    std::ofstream out(app_dir_ / "config.json", std::ios::binary);
    out << config.dump(2);
  }

  const ProgramUnderTest program = program_under_test(appdata_);
  ChildProcess app(program.argv, program.environment, run_dir_ / "varnock-output.txt");
  ASSERT_TRUE(type_login(app, program, password));
  ASSERT_LT(Clock::now(), target) << "start-up and login ran past the minute the job waits for";

  const std::string failed = "[" + std::string(JOB) + "] เกิดข้อผิดพลาด: ";
  ASSERT_TRUE(wait_until([&] { return read_file(app_log_).find(failed) != std::string::npos; },
                         target + seconds(40)))
      << "the run at the fire time did not fail as the database was away";
  relay.set_down(false);

  const std::string retried = "[" + std::string(JOB) + "] ลองใหม่ครั้งที่ 1/4 (รอบ " + time_token + ")";
  const std::string sent =
      "[" + std::string(JOB) + "] ส่งแล้ว (3/3 แถว) → " + std::string(DEFAULT_UNIT);
  ASSERT_TRUE(wait_until(
      [&] {
        const std::string log = read_file(app_log_);
        return log.find(retried) != std::string::npos && log.find(sent) != std::string::npos;
      },
      target + seconds(130)))
      << "no second try delivered the report";
  std::this_thread::sleep_for(seconds(2));  // anything sent twice would arrive meanwhile
  EXPECT_EQ(requests_to(api, CHAT_A).size(), 1u) << "the report arrives once";
  end_program(app, program);

  // The history: the failure, then the second try that sent it, both for the fire time.
  std::vector<Json> records;
  std::istringstream history(read_file(app_dir_ / "logs" / "runs.jsonl"));
  for (std::string line; std::getline(history, line);) records.push_back(Json::parse(line));
  ASSERT_EQ(records.size(), 2u);
  char fire_time[32];
  std::strftime(fire_time, sizeof fire_time, "%Y-%m-%dT%H:%M:00+07:00", &at);
  EXPECT_EQ(records[0]["outcome"], "failed");
  EXPECT_EQ(records[0]["cause"], "scheduled");
  EXPECT_EQ(records[0]["fire_time"], fire_time);
  EXPECT_EQ(records[1]["outcome"], "sent");
  EXPECT_EQ(records[1]["cause"], "retry");
  EXPECT_EQ(records[1]["attempt"], 1);
  EXPECT_EQ(records[1]["fire_time"], fire_time);
  EXPECT_EQ(records[1]["messages"], 1);
  const std::string text = read_file(app_dir_ / "logs" / "runs.jsonl");
  EXPECT_EQ(text.find(std::string(TOKEN_A).substr(7)), std::string::npos)
      << "a token in the history";
  EXPECT_EQ(text.find(db["password"].get<std::string>()), std::string::npos);
}

}  // namespace
}  // namespace varnock::test

namespace varnock::test {
namespace {

// A configuration as every installation of today has one, so that the program starts under the
// built-in passphrase straight into its login window (without one, and without site secrets, it
// would first ask for them).
void write_existing_config(const fs::path& app_dir) {
  std::ofstream out(app_dir / "config.json", std::ios::binary);
  out << Json{{"users", Json::array({{{"username", USER}, {"password", random_password()}}})}}.dump(
      2);
}

TEST_F(WholeProgram, ASecondStartBringsTheFirstToTheFrontAndEndsWithoutTouchingTheConfig) {
  write_existing_config(app_dir_);
  const ProgramUnderTest program = program_under_test(appdata_);
  ChildProcess first(program.argv, program.environment, run_dir_ / "first-output.txt");
  const std::optional<std::string> login = wait_for_login_window(first);
  ASSERT_TRUE(login) << "no login window; the program's output is in " << run_dir_;
  std::this_thread::sleep_for(std::chrono::milliseconds(program.windows ? 1500 : 300));
  const std::string config_before = read_file(app_dir_ / "config.json");
  const auto written_before = fs::last_write_time(app_dir_ / "config.json");
  ASSERT_FALSE(config_before.empty());

  // The user has put the window away, then starts the program again (autostart, then the icon).
  minimize_window(*login);
  ASSERT_TRUE(wait_until([&] { return window_is_minimized(*login); }, Clock::now() + seconds(5)));
  ChildProcess second(program.argv, program.environment, run_dir_ / "second-output.txt");
  const bool second_ended =
      wait_until([&] { return !second.running(); }, Clock::now() + seconds(30));
  const bool in_front =
      wait_until([&] { return !window_is_minimized(*login) && active_window() == login; },
                 Clock::now() + seconds(10));
  save_screenshot(run_dir_ / "second-start.png");
  const bool first_running = first.running();
  end_program(first, program);

  EXPECT_TRUE(second_ended) << "the second start kept running beside the first";
  EXPECT_EQ(WEXITSTATUS(second.stop()), 0);
  EXPECT_TRUE(first_running) << "the first program ended";
  EXPECT_TRUE(in_front) << "the first program's login window did not come to the front";
  EXPECT_EQ(read_file(app_dir_ / "config.json"), config_before);
  EXPECT_EQ(fs::last_write_time(app_dir_ / "config.json"), written_before);
}

}  // namespace
}  // namespace varnock::test

namespace varnock::test {
namespace {

// The title of the box a start shows when the configuration is taken where it cannot reach.
constexpr std::string_view TAKEN_ELSEWHERE_TITLE = "Varnock เปิดอยู่แล้ว";

// The same program on another PC that reaches the same configuration folder (a roaming or
// redirected AppData). Under Wine: a second prefix, whose Wine server shares no named object with
// the first's, as two Windows PCs share none. On Linux: another per-user place, as another
// session or user has.
struct AnotherPc {
  ProgramUnderTest program;
  std::string wine_prefix;  // under Wine
};

AnotherPc another_pc(const ProgramUnderTest& program, const fs::path& run_dir) {
  AnotherPc pc{program, {}};
  if (program.windows) {
    pc.wine_prefix = run_program({VARNOCK_SOURCE_DIR "/scripts/windows/wine-prefix", "another-pc"});
    while (!pc.wine_prefix.empty() && pc.wine_prefix.back() == '\n') pc.wine_prefix.pop_back();
    pc.program.environment["WINEPREFIX"] = pc.wine_prefix;
    pc.program.environment["VARNOCK_KEEP_DISPLAY"] = "1";
  } else {
    const fs::path runtime = run_dir / "another-pc-runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    pc.program.environment["XDG_RUNTIME_DIR"] = runtime.string();
  }
  return pc;
}

TEST_F(WholeProgram, AStartOnAnotherPcOnTheSameConfigurationSaysWhyAndEnds) {
  write_existing_config(app_dir_);
  const ProgramUnderTest program = program_under_test(appdata_);
  ChildProcess first(program.argv, program.environment, run_dir_ / "first-output.txt");
  ASSERT_TRUE(wait_for_login_window(first)) << "no login window; the output is in " << run_dir_;
  std::this_thread::sleep_for(std::chrono::milliseconds(program.windows ? 1500 : 300));
  const std::string config_before = read_file(app_dir_ / "config.json");
  const auto written_before = fs::last_write_time(app_dir_ / "config.json");

  const AnotherPc pc = another_pc(program, run_dir_);
  ChildProcess second(pc.program.argv, pc.program.environment, run_dir_ / "second-output.txt");
  std::optional<std::string> box;
  wait_until(
      [&] {
        box = find_window_by_title(TAKEN_ELSEWHERE_TITLE);
        return box.has_value() || !second.running();
      },
      Clock::now() + seconds(program.windows ? 90 : 30));
  save_screenshot(run_dir_ / "another-pc-start.png");
  if (box) {
    focus_window(*box);
    press_key("Return");
  }
  const bool second_ended =
      wait_until([&] { return !second.running(); }, Clock::now() + seconds(20));
  const bool first_running = first.running();
  end_program(first, program);
  if (!pc.wine_prefix.empty()) {
    run_program({"env", "WINEPREFIX=" + pc.wine_prefix, "wineserver", "-k"}, false);
  }

  EXPECT_TRUE(box) << "the second start showed no word of the program that runs elsewhere";
  EXPECT_TRUE(second_ended) << "the second start kept running beside the first";
  EXPECT_EQ(WEXITSTATUS(second.stop()), 0);
  EXPECT_TRUE(first_running) << "the first program ended";
  EXPECT_EQ(read_file(app_dir_ / "config.json"), config_before);
  EXPECT_EQ(fs::last_write_time(app_dir_ / "config.json"), written_before);
}

}  // namespace
}  // namespace varnock::test

namespace varnock::test {
namespace {

// How an update reaches the program. Under Wine with VARNOCK_WHOLE_PROGRAM_SETUP naming a
// Setup.exe: that setup, installed for the user first and run again silently over the running
// program, as an IT officer pushes an update; it ends the program and starts it again itself.
// Otherwise the request such a setup makes, `varnock --close-for-setup`, then a start as the
// setup's.
struct Updater {
  ProgramUnderTest program;
  std::string setup_command;  // under Wine with a Setup.exe: "set APPDATA=...&& Setup.exe /S ..."
  std::vector<std::string> close_request;
  std::map<std::string, std::string> close_environment;
};

Updater updater(const fs::path& appdata, const fs::path& install_dir) {
  Updater out{program_under_test(appdata), {}, {}, {}};
  const char* setup = std::getenv("VARNOCK_WHOLE_PROGRAM_SETUP");
  if (out.program.windows && setup != nullptr && *setup != '\0') {
    out.setup_command = "set APPDATA=" + windows_path(appdata) + "&& " + windows_path(setup) +
                        " /S /CurrentUser /D=" + windows_path(install_dir);
    const std::string start =
        "set APPDATA=" + windows_path(appdata) + "&& " + windows_path(install_dir / "varnock.exe");
    out.program.argv = {VARNOCK_SOURCE_DIR "/scripts/windows/wine-run", "cmd", "/c", start};
  } else if (out.program.windows) {
    out.close_request = out.program.argv;
    out.close_request.back() += " --close-for-setup";
  } else {
    out.close_request = {out.program.argv.front(), "--close-for-setup"};
    out.close_environment = out.program.environment;
  }
  return out;
}

int run_setup(const Updater& update) {
  return run_for_exit_code(
      {VARNOCK_SOURCE_DIR "/scripts/windows/wine-run", "cmd", "/c", update.setup_command});
}

TEST_F(WholeProgram, AnUpdateDuringASendDeliversThatReportOnceAndTheProgramRunsAgain) {
  create_ward_visits();
  const Updater update = updater(appdata_, run_dir_ / "installed");
  FakeBotApi api;
  // The report's request arrives; its answer takes a while: the update comes in between. A setup
  // under Wine takes several seconds to start.
  api.set_default_reply(Reply::slow(update.program.windows ? seconds(30) : seconds(8)));
  if (!update.setup_command.empty()) {
    ASSERT_EQ(run_setup(update), 0) << "the first installation";
  }

  const FireMinute minute = next_fire_minute();
  const std::string password = random_password();
  constexpr std::string_view JOB = "รายงานก่อนอัปเดต";
  {
    Json config = prepared_config(api.url(), password, minute.token, THAI_WEEKDAYS[0]);
    config["jobs"] = Json::array({job(JOB, Json::array(), {minute.token},
                                      {{"bot_token", TOKEN_A},
                                       {"chat_id", CHAT_A},
                                       {"message", TEMPLATE_A},
                                       {"sql", "SELECT ward, visits, day FROM ward_visits"}})});
    std::ofstream out(app_dir_ / "config.json", std::ios::binary);
    out << config.dump(2);
  }
  ChildProcess app(update.program.argv, update.program.environment,
                   run_dir_ / "varnock-output.txt");
  ASSERT_TRUE(type_login(app, update.program, password));
  ASSERT_LT(Clock::now(), minute.at) << "start-up and login ran past the minute the job waits for";
  ASSERT_TRUE(
      wait_until([&] { return !requests_to(api, CHAT_A).empty(); }, minute.at + seconds(40)))
      << "the report's send did not begin";
  const std::string config_before = read_file(app_dir_ / "config.json");

  const auto asked = Clock::now();
  if (!update.setup_command.empty()) {
    EXPECT_EQ(run_setup(update), 0) << "the silent update over the running program";
  } else {
    EXPECT_EQ(run_for_exit_code(update.close_request, update.close_environment), 10)
        << "the close request found no program, or the program did not end";
  }
  const std::string log = read_file(app_log_);
  const std::string sent =
      "[" + std::string(JOB) + "] ส่งแล้ว (3/3 แถว) → " + std::string(DEFAULT_UNIT);
  const std::string closed = "ตัวติดตั้ง Varnock ขอให้ปิดเพื่อติดตั้งรุ่นใหม่";
  EXPECT_GE(Clock::now() - asked, seconds(3)) << "the program ended without waiting for its send";
  EXPECT_EQ(count_occurrences(log, sent), 1u) << log;
  EXPECT_EQ(count_occurrences(log, closed), 1u) << log;
  EXPECT_LT(log.find(closed), log.find(sent)) << "the close came before the send finished";
  EXPECT_EQ(log.find("ส่งไม่ครบ"), std::string::npos) << log;
  EXPECT_EQ(read_file(app_dir_ / "config.json"), config_before);

  // Running again, for the same user: the setup started it, or it starts as the setup would.
  std::optional<ChildProcess> again;
  if (update.setup_command.empty()) {
    again.emplace(update.program.argv, update.program.environment, run_dir_ / "again-output.txt");
  }
  const bool login_again = wait_until([] { return find_window_by_title("เข้าสู่ระบบ").has_value(); },
                                      Clock::now() + seconds(60));
  save_screenshot(run_dir_ / "after-update.png");
  std::this_thread::sleep_for(seconds(2));  // a second copy of the report would arrive meanwhile
  end_program(again ? *again : app, update.program);
  app.stop();

  EXPECT_TRUE(login_again) << "the program did not run again after the update";
  const auto to_a = requests_to(api, CHAT_A);
  ASSERT_EQ(to_a.size(), 1u) << "the report arrives once";
  EXPECT_TRUE(to_a[0].delivered);
  EXPECT_EQ(read_file(app_dir_ / "config.json"), config_before);
  EXPECT_EQ(read_file(app_log_).find(log), 0u) << "the log lost lines across the update";
}

}  // namespace
}  // namespace varnock::test
