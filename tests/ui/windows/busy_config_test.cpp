// config.json held by another program while the operator saves from the main window (under Wine in
// this project's suite): the save falls back, and the window writes config.json by itself once the
// file is free again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/support/file_holder_win.h"
#include "tests/ui/main_window/main_window_fixture.h"

namespace varnock::test {
namespace {

class BusyConfig : public MainWindowTest {};

TEST_F(BusyConfig, AFallenBackSaveReachesConfigJsonByItselfOnceTheFileIsFree) {
  open_window(document_with_jobs(
      config::Json::array({{{"name", "เดิม"}, {"times", {"08:30"}}, {"sql", "SELECT 1"}}})));
  select_row("0");
  type_into(app().txt_sql, "SELECT 2");
  {
    // Longer than a save waits for a busy file.
    FileHolder holder(config_path(), std::chrono::milliseconds(2500));
    press("💾บันทึก");
  }
  const auto warned = log_lines();
  EXPECT_TRUE(std::any_of(warned.begin(), warned.end(), [](const std::string& line) {
    return line.find("ใช้ไฟล์สำรอง") != std::string::npos;
  }));
  EXPECT_EQ(stored_file()["jobs"][0]["sql"], "SELECT 1");

  const bool written = run_until([&] { return stored_file()["jobs"][0]["sql"] == "SELECT 2"; });
  EXPECT_TRUE(written) << "config.json never got the save";
  const auto lines = log_lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("ได้แล้ว: ไฟล์หลักมีการตั้งค่าล่าสุดอีกครั้ง") != std::string::npos;
  }));
}

}  // namespace
}  // namespace varnock::test
