// The request that keeps the computer up while a report is sent: held for the run's duration on
// its worker thread, and let go at its end however the run ends. Wine keeps the state a program
// asks for and reports it back, which is what this shows; whether a real PC then stays up past
// its idle timer only a real Windows can show.
#include "jobs/keep_awake.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "tests/jobs/execution_state.h"

namespace varnock::test {
namespace {

TEST(KeepAwake, HoldsTheComputerUpWhileItLivesAndLetsGoHoweverTheRunEnds) {
  if (!thread_execution_state())
    GTEST_SKIP() << "Linux holds nothing here (jobs/keep_awake_posix.cpp says why)";
  std::thread worker([] {
    for (const bool run_fails : {false, true}) {
      SCOPED_TRACE(run_fails ? "a failed run" : "a run that ends well");
      try {
        const jobs::KeepAwake awake;
        EXPECT_TRUE(awake.holding());
        EXPECT_EQ(thread_execution_state(), ExecutionState::kept_up);
        if (run_fails) throw std::runtime_error("the database went away");
      } catch (const std::runtime_error&) {
      }
      EXPECT_EQ(thread_execution_state(), ExecutionState::released);
    }
  });
  worker.join();
}

}  // namespace
}  // namespace varnock::test
