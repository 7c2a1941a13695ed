// Other threads reaching the UI thread through Tcl's thread event queue, with a real interpreter.
#include "ui/tk/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/real_message_box.h"
#include "tests/support/tk_harness.h"
#include "ui/tk/interp.h"
#include "ui/tk/message_box.h"

namespace varnock::ui::tk {
namespace {

using namespace std::chrono_literals;
using test::open_message_box_title;
using test::press_message_box_button;
using test::TkHarness;

// Long enough never to fire in a passing run; a test that needs a prompt failure must not get a
// time-out instead.
constexpr auto kNoTimeout = 60s;

class DispatcherTest : public ::testing::Test {
 protected:
  explicit DispatcherTest(TkHarness::Options options = {}) : tk(options) {}

  // Starts `fn` on a worker thread; done() tells when it returned.
  void start_worker(std::function<void()> fn) {
    workers_.emplace_back([this, fn = std::move(fn)] {
      fn();
      ++finished_;
    });
  }
  bool workers_done() const { return finished_ == workers_.size(); }
  void join_workers() {
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }
  ~DispatcherTest() override { join_workers(); }

  TkHarness tk;
  Interp& in = tk.interp();
  Dispatcher dispatcher = in.dispatcher();

 private:
  std::vector<std::thread> workers_;
  std::atomic<std::size_t> finished_{0};
};

TEST_F(DispatcherTest, PostedWorkRunsInOrderOnTheUiThread) {
  std::vector<int> order;
  bool all_on_ui_thread = true;
  start_worker([&] {
    for (int i = 0; i < 1000; ++i) {
      dispatcher.post([&, i] {
        all_on_ui_thread = all_on_ui_thread && in.on_ui_thread();
        order.push_back(i);
      });
    }
  });
  ASSERT_TRUE(tk.run_until([&] { return order.size() == 1000; }));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(all_on_ui_thread);
}

TEST_F(DispatcherTest, CallGivesBackTheValueOrTheException) {
  std::string upper;
  std::string tcl_error;
  std::string out_of_range;
  int void_calls = 0;
  start_worker([&] {
    upper = dispatcher.call([&] { return in.call("string", "toupper", "ab 📊 รายงาน"); });
    dispatcher.call([&] { ++void_calls; });
    try {
      dispatcher.call([&] { return in.call("error", "ผิดพลาด"); });
    } catch (const TclError& e) {
      tcl_error = e.what();
    }
    try {
      dispatcher.call([]() -> int { throw std::out_of_range("index 9"); });
    } catch (const std::out_of_range& e) {
      out_of_range = e.what();
    }
  });
  ASSERT_TRUE(tk.run_until([&] { return workers_done(); }));
  EXPECT_EQ(upper, "AB 📊 รายงาน");
  EXPECT_EQ(void_calls, 1);
  EXPECT_EQ(tcl_error, "ผิดพลาด");
  EXPECT_EQ(out_of_range, "index 9");
}

TEST_F(DispatcherTest, CallOnTheUiThreadRunsAtOnce) {
  // No event is processed here: a queued call would deadlock.
  EXPECT_EQ(dispatcher.call([&] { return in.call("expr", "6*7"); }), "42");
  EXPECT_THROW(dispatcher.call([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST_F(DispatcherTest, UpdateIdletasksLeavesPostedWorkQueued) {
  bool ran = false;
  dispatcher.post([&] { ran = true; });
  in.call("update", "idletasks");
  EXPECT_FALSE(ran);
  tk.update();
  EXPECT_TRUE(ran);
}

TEST_F(DispatcherTest, ExceptionFromPostedWorkGoesToTheBackgroundErrorHandler) {
  std::vector<std::string> reported;
  in.call("interp", "bgerror", "",
          in.command([&](const Args& args) { reported.push_back(args.at(0)); }));
  bool next_ran = false;
  dispatcher.post([] { throw std::runtime_error("งานพัง"); });
  dispatcher.post([&] { next_ran = true; });
  ASSERT_TRUE(tk.run_until([&] { return next_ran && !reported.empty(); }));
  EXPECT_EQ(reported, std::vector<std::string>{"งานพัง"});
}

class DispatcherWithRealBoxes : public DispatcherTest {
 protected:
  DispatcherWithRealBoxes() : DispatcherTest(TkHarness::Options{.record_message_boxes = false}) {}
};

TEST_F(DispatcherWithRealBoxes, CallIsAnsweredWhileAMessageBoxIsOpen) {
  bool box_open_during_call = false;
  bool pressed = false;
  // Starts the worker once the box is up and its own event loop is running.
  std::function<void()> start_when_open = [&] {
    if (!open_message_box_title(in)) {
      in.after(50, start_when_open);
      return;
    }
    start_worker([&] {
      box_open_during_call =
          dispatcher.call([&] { return open_message_box_title(in) == "Preview"; });
      dispatcher.post([&] { pressed = press_message_box_button(in, "ok"); });
    });
  };
  in.after(50, start_when_open);
  // A safety net so a failure cannot leave the box open for ever.
  const std::string net = in.after(20000, [&] { (void)press_message_box_button(in, "ok"); });
  show_info(in, "Preview", "กรุณาเลือกงานก่อน");
  in.after_cancel(net);
  ASSERT_TRUE(tk.run_until([&] { return workers_done(); }));
  EXPECT_TRUE(box_open_during_call);
  EXPECT_TRUE(pressed);
}

TEST_F(DispatcherTest, ShutdownFailsAWaitingCallAtOnceAndDropsQueuedWork) {
  auto witness = std::make_shared<int>(0);
  bool queued_ran = false;
  dispatcher.post([&queued_ran, witness] { queued_ran = true; });
  ASSERT_EQ(witness.use_count(), 2);

  std::atomic<bool> calling = false;
  bool call_ran = false;
  std::string failure;
  start_worker([&] {
    calling = true;
    try {
      dispatcher.call([&] { call_ran = true; }, kNoTimeout);
    } catch (const DispatcherClosed&) {
      failure = "closed";
    } catch (const DispatchTimeout&) {
      failure = "timeout";
    }
  });
  while (!calling) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);  // let the worker queue its call and wait
  dispatcher.shutdown();
  join_workers();  // would hang until kNoTimeout if the waiting call were not woken

  EXPECT_EQ(failure, "closed");
  EXPECT_EQ(witness.use_count(), 1) << "queued work was not destroyed";
  tk.update();
  EXPECT_FALSE(queued_ran);
  EXPECT_FALSE(call_ran);
  EXPECT_FALSE(dispatcher.is_open());
  EXPECT_FALSE(dispatcher.post([&] { queued_ran = true; }));
  std::thread late([&] { EXPECT_THROW(dispatcher.call([] {}, kNoTimeout), DispatcherClosed); });
  late.join();
}

TEST_F(DispatcherTest, TimedOutCallFailsAndItsWorkNeverRuns) {
  bool ran = false;
  std::string failure;
  // The UI thread processes no events meanwhile.
  start_worker([&] {
    try {
      dispatcher.call([&] { ran = true; }, 50ms);
    } catch (const DispatchTimeout& e) {
      failure = e.what();
    }
  });
  join_workers();
  tk.update();
  EXPECT_EQ(failure,
            "the user interface did not take up the request within 50 ms; it was not "
            "carried out");
  EXPECT_FALSE(ran);
}

TEST_F(DispatcherTest, WorkLeftWhenTheEventLoopEndsNeverRuns) {
  auto witness = std::make_shared<int>(0);
  bool late_ran = false;
  dispatcher.post([&] { in.call("destroy", "."); });
  dispatcher.post([&late_ran, witness] { late_ran = true; });
  in.run();
  EXPECT_FALSE(late_ran);
  EXPECT_EQ(witness.use_count(), 1);
  start_worker(
      [&] { EXPECT_THROW(dispatcher.call([] { return 1; }, kNoTimeout), DispatcherClosed); });
  join_workers();
}

TEST_F(DispatcherTest, ManyThreadsPostAndCallAtOnce) {
  constexpr int kThreads = 50;
  constexpr int kPosts = 100;
  constexpr int kCalls = 5;
  std::vector<std::vector<int>> received(kThreads);
  std::size_t total = 0;
  std::atomic<int> wrong_answers = 0;
  for (int t = 0; t < kThreads; ++t) {
    start_worker([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        dispatcher.post([&, t, i] {
          received[static_cast<std::size_t>(t)].push_back(i);
          ++total;
        });
        if (i % (kPosts / kCalls) == 0) {
          const int answer = dispatcher.call([t, i] { return t * 1000 + i; }, kNoTimeout);
          if (answer != t * 1000 + i) ++wrong_answers;
        }
      }
    });
  }
  ASSERT_TRUE(tk.run_until([&] { return workers_done() && total == kThreads * kPosts; }, 60s));
  EXPECT_EQ(wrong_answers, 0);
  for (const std::vector<int>& seq : received) {
    ASSERT_EQ(seq.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seq[static_cast<std::size_t>(i)], i);
  }
}

}  // namespace
}  // namespace varnock::ui::tk
