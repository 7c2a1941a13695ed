// Closing the main window with its close button: at once without runs; with runs under way, the
// question and each of its answers (wait, stop, keep the window). A setup's request to end closes
// without a question, as the answer "wait" does.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"
#include "tests/ui/main_window/main_window_fixture.h"

namespace varnock::test {
namespace {

using namespace std::chrono_literals;
using config::Json;
using Strings = std::vector<std::string>;

const std::string WAITING_LINE = "รอรายงานที่กำลังส่ง 2 งาน ให้ส่งเสร็จก่อนปิดโปรแกรม";
const std::string WAIT_OVER_LINE = "รอครบเวลาแล้ว แต่รายงานยังส่งไม่เสร็จ: หยุดส่งและปิดโปรแกรม";

class ClosingTest : public MainWindowTest {
 protected:
  ~ClosingTest() override {
    // Runs still waiting on the silent database end once it goes; none may outlive the test.
    silent_db_.reset();
    if (host_) {
      for (int i = 0; i < 3000 && host_->running_jobs().size() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    }
  }

  // Two jobs whose database is `port` on this machine; every line logged is kept, the window's
  // own pane aside, since the pane goes with the window.
  void open_two_jobs(int port) {
    Json document = document_with_jobs(Json::parse(R"([
      {"name": "เช้า", "sql": "SELECT 1", "times": []},
      {"name": "เย็น", "sql": "SELECT 2", "times": []}
    ])"));
    document["db"] = {{"host", "127.0.0.1"}, {"port", port}, {"user", "u"}, {"database", "d"}};
    open_window(document);
    host_ = app().run_host();
    const ui::VarnockApp::LogHook pane = app().logmsg_hook();
    app().set_logmsg_hook([this, pane](const std::string& line) {
      {
        std::lock_guard lock(lines_mutex_);
        lines_.push_back(line);
      }
      pane(line);
    });
  }
  // A database that takes the connection and never answers: a run hangs at its query.
  int silent_database() {
    int port = 0;
    silent_db_.emplace(LoopbackSocket::listen(port));
    return port;
  }
  // Nothing listens on the discard port: a run fails at once.
  static constexpr int REFUSING_PORT = 9;

  // Both jobs started; each waits for its snapshot until this thread serves events.
  void start_both_runs() {
    for (const config::JobRecord& job : app().cfg.jobs()) app()._run_job(job);
    ASSERT_EQ(host_->running_jobs().size(), 2u);
  }
  Strings lines() {
    std::lock_guard lock(lines_mutex_);
    return lines_;
  }
  std::size_t count_starting(const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& line : lines()) n += line.starts_with(prefix) ? 1 : 0;
    return n;
  }

  std::shared_ptr<jobs::RunHost> host_;
  std::optional<LoopbackSocket> silent_db_;
  std::mutex lines_mutex_;
  Strings lines_;
};

TEST_F(ClosingTest, WithoutARunUnderWayTheWindowClosesWithoutAQuestion) {
  open_two_jobs(REFUSING_PORT);
  press_close();
  EXPECT_TRUE(boxes().calls().empty());
  EXPECT_TRUE(window_closed());
  EXPECT_TRUE(lines().empty());
}

TEST_F(ClosingTest, AskedDuringASendCancelKeepsTheWindowAndWaitClosesOnceTheRunsEnd) {
  open_two_jobs(REFUSING_PORT);
  start_both_runs();

  boxes().answer("cancel");
  press_close();
  ASSERT_EQ(boxes().calls().size(), 1u);
  const RecordedMessageBox& box = boxes().calls()[0];
  EXPECT_EQ(box.type, "yesnocancel");
  EXPECT_EQ(box.icon, "question");
  EXPECT_EQ(box.title, "ปิดโปรแกรม");
  EXPECT_EQ(box.message,
            "กำลังส่งรายงานอยู่ 2 งาน\n\n"
            "ใช่ = รอให้ส่งเสร็จแล้วปิด (ไม่เกิน 2 นาที)\n"
            "ไม่ใช่ = หยุดส่งและปิดทันที รายงานที่ยังส่งไม่ครบจะไม่ถูกส่งต่อ\n"
            "ยกเลิก = ไม่ปิดโปรแกรม");
  EXPECT_FALSE(window_closed());
  EXPECT_TRUE(lines().empty());

  // Waiting: the runs go on (their snapshots, then the refused database) and the window closes
  // once both have written their lines.
  boxes().answer("yes");
  press_close();
  EXPECT_EQ(lines(), Strings{WAITING_LINE});
  EXPECT_FALSE(window_closed());
  ASSERT_TRUE(run_until([&] { return window_closed(); }, 30s));
  EXPECT_EQ(host_->running_jobs().size(), 0u);
  EXPECT_EQ(count_starting("[เช้า] เกิดข้อผิดพลาด"), 1u);
  EXPECT_EQ(count_starting("[เย็น] เกิดข้อผิดพลาด"), 1u);
  EXPECT_EQ(count_starting(WAIT_OVER_LINE), 0u);
}

TEST_F(ClosingTest, AWaitThatOutlastsItsBoundStopsTheRunsAndRecordsThemCutShort) {
  open_two_jobs(silent_database());
  app().close_wait_limit = 500ms;
  start_both_runs();

  boxes().answer("yes");
  press_close();
  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_NE(boxes().calls()[0].message.find("(ไม่เกิน 1 นาที)"), std::string::npos);
  ASSERT_TRUE(run_until([&] { return window_closed(); }, 30s));

  // Both runs still hang at their query: each is recorded as cut short, after the reason.
  const Strings logged = lines();
  ASSERT_EQ(logged.size(), 4u) << ::testing::PrintToString(logged);
  EXPECT_EQ(logged[0], WAITING_LINE);
  EXPECT_EQ(logged[1], WAIT_OVER_LINE);
  EXPECT_EQ(count_starting("[เช้า] ส่งไม่ครบ: "), 1u);
  EXPECT_EQ(count_starting("[เย็น] ส่งไม่ครบ: "), 1u);
}

TEST_F(ClosingTest, StoppingRecordsEachStartedRunCutShortAndClosesAtOnce) {
  open_two_jobs(silent_database());
  start_both_runs();
  // Both past their snapshot, hanging at the query.
  ASSERT_TRUE(run_until(
      [&] { return host_->running_jobs().cut_short(std::chrono::system_clock::now()).size() == 2; },
      30s));

  boxes().answer("no");
  press_close();
  EXPECT_TRUE(window_closed());
  const Strings logged = lines();
  EXPECT_EQ(logged.size(), 2u) << ::testing::PrintToString(logged);
  EXPECT_EQ(count_starting("[เช้า] ส่งไม่ครบ: "), 1u);
  EXPECT_EQ(count_starting("[เย็น] ส่งไม่ครบ: "), 1u);
}

TEST_F(ClosingTest, CancellingWhileWaitingKeepsTheWindowForGood) {
  open_two_jobs(silent_database());
  app().close_wait_limit = 300ms;
  start_both_runs();

  boxes().answer("yes");
  press_close();
  boxes().answer("cancel");
  press_close();
  EXPECT_EQ(lines(), (Strings{WAITING_LINE, "ยกเลิกการปิดโปรแกรม: ทำงานต่อตามปกติ"}));
  // Well past the bound, the window is still there and nothing was stopped.
  run_until([] { return false; }, 1s);
  EXPECT_FALSE(window_closed());
  EXPECT_EQ(host_->running_jobs().size(), 2u);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(ClosingTest, ASetupsRequestAsksNothingAndWaitsForTheRunsWithinTheBound) {
  open_two_jobs(silent_database());
  app().close_wait_limit = 500ms;
  start_both_runs();

  app().close_for_setup();
  ASSERT_TRUE(run_until([&] { return window_closed(); }, 30s));
  EXPECT_TRUE(boxes().calls().empty());
  const Strings logged = lines();
  ASSERT_EQ(logged.size(), 5u) << ::testing::PrintToString(logged);
  EXPECT_EQ(logged[0], "โปรแกรมปิด: ตัวติดตั้ง Varnock ขอให้ปิดเพื่อติดตั้งรุ่นใหม่ (รายงานที่กำลังส่งจะส่งให้เสร็จก่อน)");
  EXPECT_EQ(logged[1], WAITING_LINE);
  EXPECT_EQ(logged[2], WAIT_OVER_LINE);
  EXPECT_EQ(count_starting("[เช้า] ส่งไม่ครบ: "), 1u);
  EXPECT_EQ(count_starting("[เย็น] ส่งไม่ครบ: "), 1u);
}

}  // namespace
}  // namespace varnock::test
