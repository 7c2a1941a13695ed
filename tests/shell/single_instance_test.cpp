#include "shell/single_instance.h"

#include <gtest/gtest.h>

#include "tests/shell/temp_folder.h"

namespace varnock::shell {
namespace {

TEST(SingleInstance, ASecondClaimOnTheSameFolderFailsAndAsksTheFirstToTheFront) {
  fixtures::TempFolder folder;
  fixtures::TempFolder other_folder;
  auto first = SingleInstance::claim(folder.path());
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->take_front_request());

  EXPECT_FALSE(SingleInstance::claim(folder.path()));
  EXPECT_TRUE(first->take_front_request());
  EXPECT_FALSE(first->take_front_request());  // one request, taken once
  EXPECT_FALSE(SingleInstance::claim(folder.path()));
  EXPECT_FALSE(SingleInstance::claim(folder.path()));
  EXPECT_TRUE(first->take_front_request());  // two starts close together: one raise is enough

  // Another user's (or another folder's) program is no obstacle.
  auto elsewhere = SingleInstance::claim(other_folder.path());
  EXPECT_TRUE(elsewhere);
  EXPECT_FALSE(first->take_front_request());

  // Once the first has ended, the folder can be claimed again.
  first.reset();
  auto next = SingleInstance::claim(folder.path());
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->take_front_request());
}

}  // namespace
}  // namespace varnock::shell
