// Job runs end to end: the real MariaDB test server, the fake Bot API, and a host standing in for
// the main window.
#include "jobs/job_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connectors/global_init.h"
#include "jobs/job_run_snapshot.h"
#include "tests/support/fake_bot_api.h"
#include "tests/support/test_db.h"

namespace varnock::jobs {
namespace {

using namespace std::chrono_literals;
using config::Json;
using test::FakeBotApi;
using test::Reply;

constexpr auto HANG_GUARD = 60s;  // only against a hang: every wait ends far sooner

// The main window as a run sees it. Its mutex stands in for the UI thread: the snapshot's
// write-back and copy run under it, as do the preview and the log.
class TestHost final : public RunHost {
 public:
  TestHost(config::Document doc) : doc_(std::move(doc)) {}

  std::optional<RunSnapshot> snapshot(const config::JobRecord& job) override {
    std::lock_guard lock(mutex_);
    if (gone_) return std::nullopt;
    return take_run_snapshot(doc_, job, selected_,
                             {[this] { return sql_editor_; }, [this] { return message_editor_; }});
  }
  void show_preview(Rows rows) noexcept override {
    std::lock_guard lock(mutex_);
    previews_.push_back(std::move(rows));
  }
  void logmsg(std::string line) noexcept override {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }

  // UI-side actions.
  config::JobRecord job(std::size_t i) {
    std::lock_guard lock(mutex_);
    return doc_.jobs().at(i);
  }
  void select(config::JobRecord job, std::string sql, std::string message) {
    std::lock_guard lock(mutex_);
    selected_ = std::move(job);
    sql_editor_ = std::move(sql);
    message_editor_ = std::move(message);
  }
  void close_window() {
    std::lock_guard lock(mutex_);
    gone_ = true;
  }

  std::vector<std::string> wait_for_lines(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, HANG_GUARD, [&] { return lines_.size() >= n; });
    return lines_;
  }
  std::vector<Rows> previews() {
    std::lock_guard lock(mutex_);
    return previews_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  config::Document doc_;
  config::JobRecord selected_;
  std::string sql_editor_;
  std::string message_editor_;
  bool gone_ = false;
  std::vector<std::string> lines_;
  std::vector<Rows> previews_;
};

class JobRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { connectors::global_init(); }

  void SetUp() override { ASSERT_NO_THROW(test::ensure_run_rows()); }

  // A host over a document with the test database, the fake Bot API and the given jobs.
  std::shared_ptr<TestHost> host_with(Json jobs, Json telegram = default_target(),
                                      Json telegram_list = Json::array(),
                                      Json db = test::test_db_settings()) {
    Json whole = {{"db", std::move(db)},
                  {"telegram", std::move(telegram)},
                  {"jobs", std::move(jobs)},
                  {"telegram_list", std::move(telegram_list)},
                  {"telegram_api_url", api.url()}};
    auto host = std::make_shared<TestHost>(config::Document(std::move(whole)));
    hosts.push_back(host);
    return host;
  }
  static Json default_target() {
    return {{"unit", "Default"}, {"bot_token", DEFAULT_TOKEN}, {"chat_id", "-100"}};
  }

  // Runs the first job on a worker thread and gives the run log once its line is written.
  std::vector<std::string> run_first(const std::shared_ptr<TestHost>& host) {
    _run_job(host, host->job(0));
    return host->wait_for_lines(1);
  }

  // Waits until no worker holds `host` any more (this test holds it twice: `hosts` and the caller).
  static void wait_until_runs_end(const std::shared_ptr<TestHost>& host) {
    const auto until = std::chrono::steady_clock::now() + HANG_GUARD;
    while (host.use_count() > 2 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
    }
  }

  // Every worker has let go of its host: no run outlives its test.
  void TearDown() override {
    std::vector<std::weak_ptr<TestHost>> watched(hosts.begin(), hosts.end());
    hosts.clear();
    const auto until = std::chrono::steady_clock::now() + HANG_GUARD;
    for (const auto& host : watched) {
      while (!host.expired() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
      }
      EXPECT_TRUE(host.expired());
    }
  }

  static constexpr const char* DEFAULT_TOKEN = "123456:default-token-AAAA";
  FakeBotApi api;
  std::vector<std::shared_ptr<TestHost>> hosts;
};

TEST_F(JobRunTest, NoRowsIsSkippedWhenSkipWhenEmptyIsOnOrAbsent) {
  struct Case {
    Json job;
    std::string line;
  };
  const Case cases[] = {
      {{{"name", "A"}, {"sql", "SELECT 1 FROM DUAL WHERE 0"}}, "[A] ไม่มีข้อมูล -> ข้าม"},
      {{{"name", "A"}, {"sql", "SELECT 1 FROM DUAL WHERE 0"}, {"skip_when_empty", 1}},
       "[A] ไม่มีข้อมูล -> ข้าม"},
      {{{"name", "A"}, {"sql", "SELECT 1 FROM DUAL WHERE 0"}, {"skip_when_empty", false}},
       "[A] ไม่มีข้อความจะส่ง"},
      {{{"sql", "SELECT 1 FROM DUAL WHERE 0"}, {"skip_when_empty", nullptr}}, "[] ไม่มีข้อความจะส่ง"},
  };
  for (const auto& c : cases) {
    const auto host = host_with({c.job});
    EXPECT_EQ(run_first(host), std::vector{c.line}) << c.job.dump();
    EXPECT_EQ(host->previews(), std::vector<Rows>{Rows{}});  // the preview is emptied
  }
  EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(JobRunTest, ThreeHundredFiftyRowsSendTheFirstTwoHundred) {
  const auto host = host_with({{{"name", "Wards"},
                                {"unit", "ER"},
                                {"sql", "SELECT id, ward FROM varnock_test.run_rows ORDER BY id"},
                                {"message", "Report\n{id}:{ward}"}}});
  EXPECT_EQ(run_first(host), std::vector<std::string>{"[Wards] ส่งแล้ว (200/350 แถว) → ER"});

  const auto previews = host->previews();
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].size(), 200u);
  const auto requests = api.requests();
  ASSERT_EQ(requests.size(), 1u);
  std::string expected = "Report";
  for (int id = 1; id <= 200; ++id)
    expected += "\n" + std::to_string(id) + ":ward-" + std::to_string(id);
  EXPECT_EQ(requests[0].text, expected);
  EXPECT_EQ(requests[0].chat_id, "-100");
  EXPECT_EQ(requests[0].path, std::string("/bot") + DEFAULT_TOKEN + "/sendMessage");
}

TEST_F(JobRunTest, TokenAndChatIdFollowTheirChainsEachOnItsOwn) {
  const Json units = {{{"unit", "ER"}, {"bot_token", "111:unit-token"}},
                      {{"unit", "OPD"}, {"bot_token", "222:opd-token"}, {"chat_id", "-200"}}};
  struct Case {
    const char* what;
    Json job;
    std::string token;
    std::string chat_id;
    std::string line;
  };
  const Case cases[] = {
      {"unit token, default chat",
       {{"unit", "ER"}},
       "111:unit-token",
       "-100",
       "[J] ส่งแล้ว (1/1 แถว) → ER"},
      {"unit entry whole", {{"unit", "OPD"}}, "222:opd-token", "-200", "[J] ส่งแล้ว (1/1 แถว) → OPD"},
      {"job's own over the unit's",
       {{"unit", "OPD"}, {"bot_token", "333:own"}, {"chat_id", ""}},
       "333:own",
       "-200",
       "[J] ส่งแล้ว (1/1 แถว) → OPD"},
      {"unknown unit: job, then default",
       {{"unit", "Nowhere"}, {"chat_id", "-300"}},
       DEFAULT_TOKEN,
       "-300",
       "[J] ส่งแล้ว (1/1 แถว) → Nowhere"},
      {"no unit: default target and its unit name", Json::object(), DEFAULT_TOKEN, "-100",
       "[J] ส่งแล้ว (1/1 แถว) → Default"},
  };
  for (const auto& c : cases) {
    Json job = c.job;
    job["name"] = "J";
    job["sql"] = "SELECT 'x' AS v";
    const auto before = api.request_count();
    const auto host = host_with({job}, default_target(), units);
    EXPECT_EQ(run_first(host), std::vector{c.line}) << c.what;
    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), before + 1) << c.what;
    EXPECT_EQ(requests.back().path, "/bot" + c.token + "/sendMessage") << c.what;
    EXPECT_EQ(requests.back().chat_id, c.chat_id) << c.what;
  }
}

TEST_F(JobRunTest, NoTargetAnywhereStillQueriesAndPreviews) {
  const auto host = host_with({{{"name", "A"}, {"sql", "SELECT 1 AS n"}}},
                              {{"unit", ""}, {"bot_token", ""}, {"chat_id", ""}});
  EXPECT_EQ(run_first(host), std::vector<std::string>{"ยังไม่ได้ตั้งค่า bot_token / chat_id"});
  EXPECT_EQ(host->previews().at(0).size(), 1u);
  EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(JobRunTest, FailuresEndWithTheFailureLine) {
  struct Case {
    const char* what;
    Json job;
    Json db_override;
    std::string line_start;
  };
  Json unreachable = test::test_db_settings();
  unreachable["port"] = 1;
  const Case cases[] = {
      {"failing SQL",
       {{"name", "A"}, {"sql", "SELECT * FROM varnock_test.no_such_table"}},
       nullptr,
       "[A] เกิดข้อผิดพลาด: Table 'varnock_test.no_such_table' doesn't exist"},
      {"no sql", {{"name", "A"}, {"message", "x"}}, nullptr, "[A] เกิดข้อผิดพลาด: งานนี้ไม่มีคำสั่ง SQL"},
      {"server unreachable",
       {{"name", "A"}, {"sql", "SELECT 1"}},
       unreachable,
       "[A] เกิดข้อผิดพลาด: Can't connect"},
  };
  for (const auto& c : cases) {
    const Json db = c.db_override.is_null() ? test::test_db_settings() : c.db_override;
    const auto lines = run_first(host_with({c.job}, default_target(), Json::array(), db));
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0].rfind(c.line_start, 0), 0u) << lines[0];
  }
  EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(JobRunTest, TheDocumentsProxySettingCarriesTheDelivery) {
  Json whole = {{"db", test::test_db_settings()},
                {"telegram", default_target()},
                {"jobs", {{{"name", "A"}, {"sql", "SELECT 1 AS n"}}}},
                {"telegram_api_url", "https://api.telegram.test"},
                {"telegram_proxy", "http://u:Secret-pw@127.0.0.1:1"}};
  auto host = std::make_shared<TestHost>(config::Document(std::move(whole)));
  hosts.push_back(host);
  EXPECT_EQ(run_first(host),
            std::vector<std::string>{
                "[A] เกิดข้อผิดพลาด: The proxy http://127.0.0.1:1 (from the setting "
                "\"telegram_proxy\") is unreachable: nothing accepted the connection there. "
                "Check the proxy's address and that it is running."});
}

TEST_F(JobRunTest, ARefusedSendFailsTheRunWithTheBotApisText) {
  api.script({Reply::refuse("Bad Request: chat not found")});
  const auto host = host_with({{{"name", "A"}, {"sql", "SELECT 1 AS n"}}});
  const auto lines = run_first(host);
  EXPECT_EQ(lines, std::vector<std::string>{"[A] เกิดข้อผิดพลาด: Bad Request: chat not found"});
  EXPECT_EQ(host->previews().at(0).size(), 1u);  // the preview stays
}

TEST_F(JobRunTest, ABackslashNInAValueReachesTheChatAsALineBreak) {
  const auto host = host_with({{{"name", "A"},
                                {"sql", R"(SELECT 'line one\\nline two' AS v)"},
                                {"message", "Head\\ner\n{v}"}}});
  EXPECT_EQ(run_first(host), std::vector<std::string>{"[A] ส่งแล้ว (1/1 แถว) → Default"});
  EXPECT_EQ(api.requests().at(0).text, "Head\ner\nline one\nline two");
}

TEST_F(JobRunTest, TheSelectedJobRunsWithTheEditorsTextAndKeepsIt) {
  const auto host = host_with({{{"name", "A"}, {"sql", "SELECT 1 AS n"}, {"message", "R\n{n}"}},
                               {{"name", "A"}, {"sql", "SELECT 1 AS n"}, {"message", "R\n{n}"}}});
  const auto selected = host->job(0);
  host->select(selected, "\n  SELECT 2 AS n  \n", "ผล\n{n}\n");
  _run_job(host, selected);
  host->wait_for_lines(1);
  _run_job(host, host->job(1));  // equal content, not the selected object
  host->wait_for_lines(2);

  const auto requests = api.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].text, "ผล\n2");
  EXPECT_EQ(requests[1].text, "R\n1");
  EXPECT_EQ((*selected)["sql"], "SELECT 2 AS n");
  EXPECT_EQ((*selected)["message"], "ผล\n{n}");
  EXPECT_EQ((*host->job(1))["sql"], "SELECT 1 AS n");
}

TEST_F(JobRunTest, AfterTheWindowClosedARunEndsQuietly) {
  const auto host = host_with({{{"name", "A"}, {"sql", "SELECT 1 AS n"}}});
  host->close_window();
  run_job_steps(*host, host->job(0));
  EXPECT_TRUE(host->wait_for_lines(0).empty());
  EXPECT_TRUE(host->previews().empty());
}

TEST_F(JobRunTest, OverlappingRunsOfOneJobEachEndWithTheirOwnLine) {
  const auto host = host_with({{{"name", "Slow"}, {"sql", "SELECT SLEEP(0.3) AS s"}}});
  _run_job(host, host->job(0));
  _run_job(host, host->job(0));
  host->wait_for_lines(2);
  wait_until_runs_end(host);
  EXPECT_EQ(host->wait_for_lines(2),
            std::vector<std::string>(2, "[Slow] ส่งแล้ว (1/1 แถว) → Default"));
  EXPECT_EQ(api.request_count(), 2u);
}

TEST_F(JobRunTest, FiftyRunsAtOnceEachEndWithItsOwnSingleLine) {
  constexpr int RUNS = 50;
  Json jobs = Json::array();
  for (int i = 0; i < RUNS; ++i) {
    jobs.push_back({{"name", "J" + std::to_string(i)},
                    {"sql", "SELECT " + std::to_string(i) + " AS n, SLEEP(0.1) AS s"},
                    {"message", "\n{n}"}});  // no header line
  }
  const auto host = host_with(jobs);
  for (int i = 0; i < RUNS; ++i) _run_job(host, host->job(i));
  host->wait_for_lines(RUNS);
  wait_until_runs_end(host);  // a second line of any run would be in the log by now
  auto lines = host->wait_for_lines(RUNS);

  std::vector<std::string> expected;
  for (int i = 0; i < RUNS; ++i)
    expected.push_back("[J" + std::to_string(i) + "] ส่งแล้ว (1/1 แถว) → Default");
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);

  std::vector<std::string> texts;
  for (const auto& request : api.requests()) texts.push_back(request.text);
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> numbers;
  for (int i = 0; i < RUNS; ++i) numbers.push_back(std::to_string(i));
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(texts, numbers);
}

TEST_F(JobRunTest, NoFailureLineCarriesTheBotToken) {
  const std::string token = "987654:secret-token-ZZZZ";
  api.script({Reply::refuse("Unauthorized: token " + token + " is invalid", 401)});
  const auto host = host_with({{{"name", "A"}, {"sql", "SELECT 1 AS n"}, {"bot_token", token}}});
  const auto lines = run_first(host);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[A] เกิดข้อผิดพลาด: ", 0), 0u);
  EXPECT_EQ(lines[0].find(token), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace varnock::jobs
