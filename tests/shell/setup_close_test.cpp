// A setup's request that the running program end, as `varnock --close-for-setup` makes it: the
// program of the same configuration hears it (and only it), and the setup learns whether one ran,
// ended, or still runs when the wait is over.
#include "shell/setup_close.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "shell/single_instance.h"
#include "tests/shell/temp_folder.h"

namespace varnock::shell {
namespace {

using namespace std::chrono_literals;

TEST(SetupClose, TheRequestReachesOnlyTheProgramOfThatConfiguration) {
  fixtures::TempFolder folder;
  fixtures::TempFolder other_folder;
  auto program = SingleInstance::claim(folder.path()).instance;
  auto other = SingleInstance::claim(other_folder.path()).instance;
  ASSERT_TRUE(program);
  ASSERT_TRUE(other);

  // A second start asks for the front, never for the end.
  EXPECT_FALSE(SingleInstance::claim(folder.path()).instance);
  EXPECT_FALSE(program->take_close_request());
  EXPECT_TRUE(program->take_front_request());

  EXPECT_TRUE(ask_holder(Request::close, folder.path()));
  EXPECT_TRUE(program->take_close_request());
  EXPECT_FALSE(program->take_close_request());  // taken once
  EXPECT_FALSE(program->take_front_request());
  EXPECT_FALSE(other->take_close_request());

  program.reset();
  EXPECT_FALSE(ask_holder(Request::close, folder.path()));  // nobody listens any more
}

// A program that ends on the request, one that does not, one that holds its claim without
// listening (starting up, or older than the request), and none.
TEST(SetupClose, TheSetupLearnsWhetherTheProgramRanAndEnded) {
  fixtures::TempFolder folder;
  EXPECT_EQ(close_running_program(folder.path(), 5s), SetupClose::none_running);

  {
    auto program = SingleInstance::claim(folder.path()).instance;
    ASSERT_TRUE(program);
    std::atomic<bool> stop{false};
    std::thread loop([&] {
      // The program's event loop: it ends a moment after the request, as a short send finishes.
      while (!stop && !program->take_close_request()) std::this_thread::sleep_for(20ms);
      std::this_thread::sleep_for(300ms);
      program.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(close_running_program(folder.path(), 10s), SetupClose::ended);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    stop = true;
    loop.join();
  }
  EXPECT_TRUE(SingleInstance::claim(folder.path()).instance) << "the folder is free again";

  auto deaf = SingleInstance::claim(folder.path()).instance;
  ASSERT_TRUE(deaf);
  EXPECT_EQ(close_running_program(folder.path(), 500ms), SetupClose::still_running);
  EXPECT_TRUE(deaf->take_close_request());
  deaf.reset();

  const std::unique_ptr<HeldLock> claim_only = take_user_claim(folder.path()).lock;
  ASSERT_TRUE(claim_only);
  EXPECT_EQ(close_running_program(folder.path(), 500ms), SetupClose::still_running);
}

}  // namespace
}  // namespace varnock::shell
