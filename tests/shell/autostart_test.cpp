#include "shell/autostart.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

TEST(Autostart, CommandLineIsTheQuotedPathOfThisProgram) {
  std::string command = _exe_cmdline_for_startup();
  ASSERT_GE(command.size(), 2u);
  EXPECT_EQ(command.front(), '"');
  EXPECT_EQ(command.back(), '"');
  fs::path program = command.substr(1, command.size() - 2);
  EXPECT_TRUE(program.is_absolute());
  EXPECT_TRUE(fs::equivalent(program, VARNOCK_TEST_PROGRAM));
}

#ifdef __unix__  // on Windows these would change the real Run key
TEST(Autostart, OutsideWindowsReadsAsOffAndChangesNothing) {
  EXPECT_FALSE(is_startup_enabled());
  EXPECT_NO_THROW(enable_startup());
  EXPECT_FALSE(is_startup_enabled());
  EXPECT_NO_THROW(disable_startup());
  EXPECT_NO_THROW(disable_startup());
  EXPECT_FALSE(is_startup_enabled());
}
#endif

}  // namespace
}  // namespace varnock::shell
