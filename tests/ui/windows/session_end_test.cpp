// Windows ending the session while the main window runs, its notices sent to the root toplevel as
// Windows sends them: what the program holds reaches the disk (a configuration that a save had to
// put in the fallback file, the log lines), and the log says why the program ended. The notices
// come from the test here; Wine cannot show how long a real Windows waits before it ends the
// process.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "shell/activity_log.h"
#include "shell/log_mirror.h"
#include "shell/session_end.h"
#include "tests/support/file_holder_win.h"
#include "tests/support/system_notice.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/widgets/system_notices.h"

namespace varnock::test {
namespace {

using namespace std::chrono_literals;

std::string app_log() {
  std::ifstream in(shell::_get_logs_dir() / "app.log", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SessionEnd : public MainWindowTest {
 protected:
  // The handlers start-up sets, but for ending the process.
  ui::SystemNoticeHandlers handlers() {
    ui::SystemNoticeHandlers h;
    h.session_may_end = [this] { shell::write_what_is_held(app().cfg); };
    h.session_ends = [this](ui::SessionEnd why) {
      shell::close_for_session_end(why, app().cfg,
                                   [this](const std::string& line) { app().logmsg(line); });
      ended = why;
    };
    return h;
  }
  std::optional<ui::SessionEnd> ended;
};

TEST_F(SessionEnd, WritesTheFallenBackConfigurationAndLogsWhyTheProgramEnded) {
  open_window(document_with_jobs(
      config::Json::array({{{"name", "เดิม"}, {"times", {"08:30"}}, {"sql", "SELECT 1"}}})));
  shell::patch_logging(app());  // into app.log, as start-up does
  update();                     // the root toplevel mapped, in its frame
  const ui::SystemNotices notices(interp(), ".", handlers());
  ASSERT_TRUE(notices.listening());

  // Another program refused to end: the session goes on, and so does this one.
  send_system_notice(interp(), ".", SystemNotice::query_shut_down);
  send_system_notice(interp(), ".", SystemNotice::end_called_off);
  EXPECT_FALSE(ended);

  select_row("0");
  type_into(app().txt_sql, "SELECT 2");
  {
    FileHolder holder(config_path(), 2500ms);  // longer than a save waits for a busy file
    press("💾บันทึก");
  }
  ASSERT_EQ(stored_file()["jobs"][0]["sql"], "SELECT 1");

  send_system_notice(interp(), ".", SystemNotice::query_log_off);
  EXPECT_EQ(stored_file()["jobs"][0]["sql"], "SELECT 2");  // written when Windows asked
  send_system_notice(interp(), ".", SystemNotice::end_log_off);
  EXPECT_EQ(ended, ui::SessionEnd::log_off);
  // In the file as the call returns: Windows may end the process right after.
  EXPECT_NE(app_log().find("[INFO] โปรแกรมปิด: Windows กำลังออกจากระบบ"), std::string::npos)
      << app_log();

  send_system_notice(interp(), ".", SystemNotice::end_shut_down);
  EXPECT_EQ(ended, ui::SessionEnd::shut_down);
  EXPECT_NE(app_log().find("[INFO] โปรแกรมปิด: Windows กำลังปิดเครื่อง"), std::string::npos)
      << app_log();
}

}  // namespace
}  // namespace varnock::test
