// What follows a scheduled run that failed: second tries and alerts, with the test clock, the
// real MariaDB test server and the Bot API stand-in. Each case drives the clock minute by minute
// from the fire time and checks the tries, the messages delivered (each once), the records and
// the alerts.
#include "jobs/run_follow_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "connectors/global_init.h"
#include "jobs/job_run.h"
#include "jobs/job_run_snapshot.h"
#include "jobs/scheduler_trigger.h"
#include "tests/jobs/manual_clock.h"
#include "tests/support/fake_bot_api.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/test_db.h"

namespace varnock::jobs {
namespace {

using namespace std::chrono_literals;
using config::Json;
using test::FakeBotApi;
using test::Reply;

// Limit on real waiting, measured on the steady clock and not on the test clock: a worker that
// hangs fails the test after a minute instead of blocking the suite.
constexpr auto HANG_GUARD = 60s;
constexpr const char* REPORT_CHAT = "-100";
constexpr const char* ALERT_CHAT = "-999";
constexpr const char* REPORT_TOKEN = "123456:report-token-AAAA";
constexpr const char* ALERT_TOKEN = "654321:alert-token-BBBB";

// 2024-06-03 is a Monday; Bangkok is UTC+7.
Clock::time_point bangkok(int hour, int minute) {
  // An hour below 7 lands on the previous UTC day. bangkok(8, 30) is 01:30 UTC.
  return std::chrono::sys_days{std::chrono::year{2024} / 6 / 3} + std::chrono::hours(hour - 7) +
         std::chrono::minutes(minute);
}

// An address on loopback where nothing listens: connections are refused at once.
int closed_port() {
  int port = 0;
  { test::LoopbackSocket listening = test::LoopbackSocket::listen(port); }
  return port;
}

// The main window as runs and their follow-up see it; its mutex stands in for the UI thread.
class FollowHost final : public RunHost {
 public:
  explicit FollowHost(config::Document doc) : doc_(std::move(doc)) {}

  std::optional<RunSnapshot> snapshot(const config::JobRecord& job) override {
    std::lock_guard lock(mutex_);
    return take_run_snapshot(doc_, job, nullptr, {[] { return ""; }, [] { return ""; }});
  }
  void show_preview(Rows) noexcept override {}
  void logmsg(std::string line) noexcept override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  // Keeps the record and then hands it to the follow-up. The lock is released first because the
  // follow-up's hooks (settings, still_scheduled, logmsg) take the same mutex, which is not
  // recursive: calling with it held would deadlock.
  void run_ended(const config::JobRecord& job, RunRecord record) noexcept override {
    {
      std::lock_guard lock(mutex_);
      records_.push_back(record);
    }
    if (follow_up) follow_up->run_ended(job, record);
  }

  // Reads the document anew on every call, so an edit() between two tries takes effect.
  // "alert_target" only decides whether there is a route; the token and the chat come from the
  // constants, the address from "telegram_api_url". With a refusing address there, an alert could
  // not be delivered either.
  FollowUpSettings settings() {
    std::lock_guard lock(mutex_);
    FollowUpSettings settings;
    settings.retry_failed_runs = doc_.root().value("retry_failed_runs", false);
    if (doc_.root().contains("alert_target")) {
      settings.alert = AlertRoute{
          ALERT_TOKEN, ALERT_CHAT, doc_.root()["telegram_api_url"].get<std::string>(), {}};
    }
    return settings;
  }
  // A job is matched by the identity of its record, as JobRecord is a shared pointer: a copy with
  // equal contents put in its place counts as another job and gives false. A record without
  // "enabled" counts as switched on.
  bool still_scheduled(const config::JobRecord& job) {
    std::lock_guard lock(mutex_);
    for (const auto& record : doc_.jobs()) {
      if (record == job) return record->value("enabled", true);
    }
    return false;
  }
  // A change of the document, as the UI thread would make it.
  void edit(const std::function<void(config::Document&)>& change) {
    // `change` runs with the mutex held, so it must work on the document it is given and not call
    // back into the host.
    std::lock_guard lock(mutex_);
    change(doc_);
  }
  config::JobRecord job(std::size_t i) {
    std::lock_guard lock(mutex_);
    return doc_.jobs().at(i);
  }
  std::size_t job_count() {
    std::lock_guard lock(mutex_);
    return doc_.jobs().size();
  }
  std::vector<RunRecord> records() {
    std::lock_guard lock(mutex_);
    return records_;
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  // Its hooks hold a raw pointer to this host, and as a member declared above the private ones it
  // would be destroyed after them. TearDown therefore resets it before letting go of the host.
  std::unique_ptr<RunFollowUp> follow_up;

 private:
  std::mutex mutex_;
  config::Document doc_;
  std::vector<std::string> lines_;
  std::vector<RunRecord> records_;
};

enum class Failure {
  db_down,
  sql_error,
  bot_api_5xx,
  bot_api_refuses,
  bot_api_down,
  second_chunk_5xx
};

// One row of the table: the cause, when it goes away, and what must have been seen by 08:50.
// `outcomes` has one entry per try, so {FAILED, FAILED, SENT} means the scheduled run and two more
// tries.
struct Case {
  const char* what;
  Failure failure;
  bool retry_setting;
  int clears_after;  // minutes after 08:30 when the cause is gone; -1: never
  std::vector<RunOutcome> outcomes;
  std::size_t chunks_delivered;
  std::size_t alerts;
};

// GoogleTest finds this by argument-dependent lookup and prints the description with a failure;
// without it the parameter is shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class RunFollowUpTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { connectors::global_init(); }

  void SetUp() override { ASSERT_NO_THROW(test::ensure_run_rows()); }

  void TearDown() override {
    // The order matters: the follow-up refers to the scheduler and so goes first, then the
    // scheduler, then the host. `host` is null when SetUp failed or a case has already called
    // TearDown itself; the weak pointer is then expired and the wait ends at once.
    if (host) host->follow_up.reset();
    scheduler.reset();
    // Every worker has let go of the host: no run outlives its test.
    std::weak_ptr<FollowHost> watched = host;
    host.reset();
    const auto until = std::chrono::steady_clock::now() + HANG_GUARD;
    while (!watched.expired() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(watched.expired());
  }

  // A host over `doc` with every job scheduled at its "times" (HH:MM) on the test clock.
  void start(Json doc) {
    host = std::make_shared<FollowHost>(config::Document(std::move(doc)));
    scheduler = std::make_unique<Scheduler>(clock);
    RunFollowUp::Hooks hooks;
    FollowHost* h = host.get();
    hooks.settings = [h] { return h->settings(); };
    hooks.still_scheduled = [h](const config::JobRecord& job) { return h->still_scheduled(job); };
    // Scheduler entries and started runs get a weak pointer: lock() yields the host only while it
    // lives, and holds it for the length of the call.
    std::weak_ptr<FollowHost> weak = host;
    hooks.start_run = [weak](const config::JobRecord& job, RunStart start) {
      if (auto owner = weak.lock()) _run_job(owner, job, start);
    };
    hooks.logmsg = [h](std::string line) { h->logmsg(std::move(line)); };
    // This hook and the next run the work in place, so it is done when they return. The host's
    // mutex must not be held at that point, as the work may use the other hooks.
    hooks.to_ui = [](std::function<void()> work) { work(); };
    hooks.submit = [](std::function<void()> work) { work(); };
    host->follow_up = std::make_unique<RunFollowUp>(*scheduler, clock, std::move(hooks));
    for (std::size_t i = 0; host->job_count() > i; ++i) {
      const config::JobRecord job = host->job(i);
      for (const auto& token : (*job)["times"]) {
        const std::string time = token.get<std::string>();
        // The positions are fixed, so "times" needs two-digit hours here: "08:30" gives 8 and 30,
        // but "8:30" would give 8 and 0.
        auto trigger = Trigger::cron("*", std::stoi(time.substr(0, 2)), std::stoi(time.substr(3)),
                                     scheduler->zone());
        ASSERT_TRUE(trigger);
        scheduler->add_job(
            std::to_string(i) + "-" + time, std::move(*trigger),
            [weak](const config::JobRecord& record, Clock::time_point fire) {
              if (auto owner = weak.lock()) _run_job(owner, record, {RunCause::scheduled, fire, 0});
            },
            job);
      }
    }
    scheduler->start();
    clock->settle();
  }

  // Moves the clock to `t` and waits until every run it started has ended.
  void step_to(Clock::time_point t) {
    clock->advance_to(t);
    const auto until = std::chrono::steady_clock::now() + HANG_GUARD;
    // Waiting before the next step keeps a run inside its own minute. If the clock moved on
    // earlier, the failure of 08:30 could end at a later test time and shift the tries after it.
    while (host->running_jobs().size() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(2ms);
    ASSERT_EQ(host->running_jobs().size(), 0u) << "a run did not end";
  }

  // The case's document: the job "ยอด OPD" at 08:30, the alert target, the setting.
  Json document(const Case& c, const std::string& api_url, Json db) {
    // Three rows, each with 4000 characters of filler, do not fit in one Telegram message of at
    // most 4096, so the report goes out in several chunks and the second can fail on its own.
    const bool long_text = c.failure == Failure::second_chunk_5xx;
    Json job = {
        {"name", "ยอด OPD"},
        {"sql", c.failure == Failure::sql_error
                    ? "SELECT id FROM varnock_test.no_such_table"
                    : "SELECT id, ward FROM varnock_test.run_rows ORDER BY id LIMIT 3"},
        {"message", long_text ? "R\n{id}:{ward} " + std::string(4000, 'x') : "R\n{id}:{ward}"},
        {"times", {"08:30"}}};
    Json doc = {
        {"db", std::move(db)},
        {"telegram", {{"unit", "OPD"}, {"bot_token", REPORT_TOKEN}, {"chat_id", REPORT_CHAT}}},
        {"jobs", Json::array({job})},
        {"telegram_api_url", api_url},
        {"alert_target", {{"bot_token", ALERT_TOKEN}, {"chat_id", ALERT_CHAT}}}};
    if (c.retry_setting) doc["retry_failed_runs"] = true;
    return doc;
  }

  std::vector<std::string> texts_to(const char* chat) {
    std::vector<std::string> texts;
    for (const auto& request : api.requests()) {
      if (request.chat_id == chat && request.delivered) texts.push_back(request.text);
    }
    return texts;
  }
  std::size_t count_lines(std::string_view text) {
    std::size_t n = 0;
    for (const std::string& line : host->lines()) n += line.find(text) != std::string::npos;
    return n;
  }
  void run_minutes(int from, int to) {
    // Both ends are included, one minute per step: a further try follows only from the failure of
    // the run before it, so a single jump could not play the series.
    for (int minute = from; minute <= to; ++minute) step_to(bangkok(8, minute));
  }
  static Json down_db() {
    Json db = test::test_db_settings();
    db["port"] = closed_port();
    return db;
  }

  std::size_t delivered_to(const char* chat) {
    std::size_t n = 0;
    for (const auto& request : api.requests()) n += request.chat_id == chat && request.delivered;
    return n;
  }

  FakeBotApi api;
  std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(bangkok(8, 29));
  std::unique_ptr<Scheduler> scheduler;
  std::shared_ptr<FollowHost> host;
};

TEST_P(RunFollowUpTest, TriesDeliveriesRecordsAndAlerts) {
  const Case& c = GetParam();
  const std::string down_url = "http://127.0.0.1:" + std::to_string(closed_port());
  Json down_db = test::test_db_settings();
  down_db["port"] = closed_port();
  const bool db_down = c.failure == Failure::db_down;
  const bool api_down = c.failure == Failure::bot_api_down;
  start(document(c, api_down ? down_url : api.url(), db_down ? down_db : test::test_db_settings()));
  switch (c.failure) {
    case Failure::bot_api_5xx:
      api.script({Reply::refuse("Internal Server Error", 500)});
      break;
    // The one scripted refusal is used up by the report, so the alert that follows it is
    // delivered.
    case Failure::bot_api_refuses:
      api.script({Reply::refuse("Bad Request: chat not found")});
      break;
    case Failure::second_chunk_5xx:
      api.script({Reply::ok(), Reply::refuse("Bad Gateway", 502)});
      break;
    default:
      break;
  }

  for (int minute = 30; minute <= 50; ++minute) {
    // The cause goes away just before the step to that minute. With 2, the runs at 08:30 and 08:31
    // fail, the edit comes before 08:32 and the try at 08:33 is sent. -1 matches no minute.
    if (minute - 30 == c.clears_after) {
      host->edit([&](config::Document& doc) {
        doc.root()["db"] = test::test_db_settings();
        doc.root()["telegram_api_url"] = api.url();
      });
    }
    step_to(bangkok(8, minute));
  }

  std::vector<RunOutcome> outcomes;
  for (const RunRecord& record : host->records()) outcomes.push_back(record.outcome);
  EXPECT_EQ(outcomes, c.outcomes);
  const auto records = host->records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].fire_time, bangkok(8, 30)) << "every try belongs to the 08:30 report";
    EXPECT_EQ(records[i].attempt, static_cast<int>(i));
    EXPECT_EQ(records[i].cause, i == 0 ? RunCause::scheduled : RunCause::retry);
  }
  EXPECT_EQ(delivered_to(REPORT_CHAT), c.chunks_delivered);
  EXPECT_EQ(delivered_to(ALERT_CHAT), c.alerts);
  std::size_t try_lines = 0;
  for (const std::string& line : host->lines()) {
    try_lines += line.find("ลองใหม่ครั้งที่") != std::string::npos;
    // The Bot API takes the token as part of the request URL, so an error text quoting that URL
    // would bring it into the log.
    EXPECT_EQ(line.find(REPORT_TOKEN), std::string::npos) << line;
    EXPECT_EQ(line.find(ALERT_TOKEN), std::string::npos) << line;
  }
  // Every row expects at least one outcome, so the unsigned subtraction cannot wrap; five outcomes
  // give four lines.
  EXPECT_EQ(try_lines, c.outcomes.size() - 1) << "one line per second try";
}

TEST_F(RunFollowUpTest, AJobSwitchedOffEditedOrDeletedBetweenTriesIsNotTriedAgain) {
  const std::vector<std::pair<const char*, std::function<void(config::Document&)>>> changes = {
      {"switched off", [](config::Document& doc) { (*doc.jobs().at(0))["enabled"] = false; }},
      {"edited (a new record)",
       [](config::Document& doc) { doc.jobs().at(0) = std::make_shared<Json>(*doc.jobs().at(0)); }},
      {"deleted", [](config::Document& doc) { doc.jobs().clear(); }},
  };
  // Each change gets a fresh clock, scheduler and host, and TearDown is called by hand so that the
  // old ones are gone before the next start. `api` is shared, so the alert check covers the
  // earlier rounds as well.
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    clock = std::make_shared<test::ManualClock>(bangkok(8, 29));
    start(document({"", Failure::db_down, true, -1, {}, 0, 0}, api.url(), down_db()));
    step_to(bangkok(8, 30));
    host->edit(change);
    run_minutes(31, 40);
    EXPECT_EQ(host->records().size(), 1u);
    EXPECT_EQ(count_lines("ไม่ลองใหม่: งานถูกปิด แก้ไข หรือลบไปแล้ว"), 1u);
    EXPECT_TRUE(texts_to(ALERT_CHAT).empty()) << "the operator's own change needs no alert";
    TearDown();
  }
}

TEST_F(RunFollowUpTest, TheNextFireTimeEndsTheTriesAndAJobIsAlertedOncePerHour) {
  Json doc = document({"", Failure::db_down, true, -1, {}, 0, 0}, api.url(), down_db());
  doc["jobs"][0]["times"] = {"08:30", "08:32"};
  start(doc);
  // The 08:30 report fails again at 08:31 and stops there, as its next try would come after 08:32.
  // The 08:32 report then goes through its own tries; the table test expects a full series to end
  // within 20 minutes, so by 08:59 this one has given up too, still within the hour.
  run_minutes(30, 59);
  const auto records = host->records();
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[1].attempt, 1);  // 08:31, before the next fire time
  EXPECT_EQ(records[2].fire_time, bangkok(8, 32)) << "a try at 08:33 would pass 08:32";
  EXPECT_EQ(count_lines("ไม่ลองใหม่: ถึงเวลารอบถัดไปก่อน"), 1u);
  // The 08:30 report's alert went; the 08:32 one's, within the hour, does not.
  const auto alerts = texts_to(ALERT_CHAT);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("ยอด OPD รอบ 08:30"), std::string::npos) << alerts[0];
}

TEST_F(RunFollowUpTest, FailuresWithinAMinuteGoAsOneAlert) {
  Json doc =
      document({"", Failure::sql_error, false, -1, {}, 0, 0}, api.url(), test::test_db_settings());
  // The copy shares the query and the 08:30 time, so both jobs fail in the same minute.
  Json second = doc["jobs"][0];
  second["name"] = "ยอด IPD";
  doc["jobs"].push_back(second);
  start(doc);
  run_minutes(30, 32);
  const auto alerts = texts_to(ALERT_CHAT);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("ยอด OPD รอบ 08:30: "), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find("ยอด IPD รอบ 08:30: "), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find("no_such_table"), std::string::npos) << "the failure's own text";
  EXPECT_EQ(count_lines("ส่งแจ้งเตือนแล้ว"), 1u);
}

TEST_F(RunFollowUpTest, AnAlertThatCannotGoIsLoggedOnceAndNotTriedAgain) {
  Json doc =
      document({"", Failure::sql_error, false, -1, {}, 0, 0}, api.url(), test::test_db_settings());
  start(doc);
  // The query fails before a report is sent, so the alert is the only request there is; the
  // minutes up to 08:45 would show another try.
  api.set_default_reply(Reply::refuse("Forbidden: bot was blocked by the user", 403));
  run_minutes(30, 45);
  EXPECT_EQ(api.requests().size(), 1u);
  EXPECT_EQ(count_lines("แจ้งเตือนไม่สำเร็จ: Forbidden: bot was blocked by the user"), 1u);
}

const RunOutcome FAILED = RunOutcome::failed;
const RunOutcome SENT = RunOutcome::sent;

// Rows with a single outcome cover the reasons not to try again: the setting is off, a repeat
// would meet the same refusal, or part of the report has already arrived. An alert is expected
// exactly where the last outcome is FAILED.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFollowUpTest,
    ::testing::Values(
        Case{"database back after two minutes",
             Failure::db_down,
             true,
             2,
             {FAILED, FAILED, SENT},
             1,
             0},
        Case{"database down, tries off", Failure::db_down, false, 2, {FAILED}, 0, 1},
        Case{"database down for good",
             Failure::db_down,
             true,
             -1,
             {FAILED, FAILED, FAILED, FAILED, FAILED},
             0,
             1},
        Case{"an SQL error is not tried again", Failure::sql_error, true, -1, {FAILED}, 0, 1},
        Case{"Bot API 5xx before the first chunk",
             Failure::bot_api_5xx,
             true,
             -1,
             {FAILED, SENT},
             1,
             0},
        Case{"Bot API refusal is not tried again",
             Failure::bot_api_refuses,
             true,
             -1,
             {FAILED},
             0,
             1},
        Case{"Bot API unreachable, back after a minute",
             Failure::bot_api_down,
             true,
             1,
             {FAILED, SENT},
             1,
             0},
        Case{"a chunk delivered: never sent twice",
             Failure::second_chunk_5xx,
             true,
             -1,
             {FAILED},
             1,
             1}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // GoogleTest takes only letters, digits and underscores in test names, and the names must be
      // unique: "database down, tries off" becomes "databasedowntriesoff".
      std::string name;
      for (const char* p = info.param.what; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

}  // namespace
}  // namespace varnock::jobs
