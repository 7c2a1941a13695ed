// The job run where it meets the real main window on a real Tk interpreter: the write-back of the
// editors into the selected record, and a UI thread too busy to hand over the snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jobs/job_run.h"
#include "shell/file_logger.h"
#include "shell/log_file_io.h"
#include "shell/log_mirror.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/main_window/window_run_host.h"

namespace varnock::test {
namespace {

using namespace std::chrono_literals;
using config::Json;

const std::string SAVE_LABEL = "\U0001F4BEบันทึก";

TEST_F(MainWindowTest, SelectingAndSavingKeepsATemplateWithoutHeaderLine) {
  open_window(document_with_jobs({{{"name", "ไม่มีหัว"}, {"message", "\n{id} - {name}"}},
                                  {{"name", "แก้"}, {"message", "\n{id}"}}}));
  select_row("0");
  EXPECT_EQ(text_of(app().txt_msg), "\n{id} - {name}");
  press(SAVE_LABEL);
  EXPECT_EQ(stored_file()["jobs"][0]["message"], "\n{id} - {name}");

  // Edited in the editor: the leading line break (the empty header line) still stays.
  select_row("1");
  type_into(app().txt_msg, "\n{id} ({name})\n\n");
  press(SAVE_LABEL);
  EXPECT_EQ(stored_file()["jobs"][1]["message"], "\n{id} ({name})");
  EXPECT_EQ(stored_file()["jobs"][0]["message"], "\n{id} - {name}");
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(MainWindowTest, ARunWhoseSnapshotTimesOutEndsWithOneFailureLine) {
  open_window(document_with_jobs({{{"name", "A"}, {"sql", "SELECT 1"}}}));
  const std::filesystem::path logs = app_folder() / "logs";
  std::filesystem::create_directories(logs);
  shell::FileLogger file_log(logs);
  file_log.open();
  auto link = std::make_shared<ui::WindowLink>();
  link->app = &app();
  // The window's own pane writer behind the file mirror, as start-up wires them.
  auto channel = std::make_shared<ui::LogChannel>(shell::_wrapped(file_log, app().logmsg_hook()));
  const auto host =
      std::make_shared<ui::WindowRunHost>(interp().dispatcher(), link, channel, 200ms);
  const config::JobRecord job = app().cfg.jobs()[0];

  // This thread is the UI thread, and it is busy (joining) while the worker waits.
  std::thread worker([&] { jobs::run_job_steps(*host, job); });
  worker.join();
  file_log.flush();

  const std::string expected =
      "[] เกิดข้อผิดพลาด: the user interface did not take up the request within 200 ms; it was "
      "not carried out";
  const std::string file = read_text(logs / "app.log");
  EXPECT_NE(file.find("[INFO] " + expected + std::string(shell::LOG_LINE_END)), std::string::npos)
      << file;
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << file;
  EXPECT_FALSE(log_has(expected));  // the pane gets it once the UI thread is free

  update();
  const std::vector<std::string> pane = log_lines();
  EXPECT_EQ(pane.back(), expected);
  EXPECT_EQ(std::count(pane.begin(), pane.end(), expected), 1);
}

TEST_F(MainWindowTest, ADoubleClickOnRunNowStartsOneRun) {
  // Nothing listens on the database port: the one run ends with its failure line.
  Json doc = document_with_jobs({{{"name", "คู่"}, {"sql", "SELECT 1"}}});
  doc["db"] = {{"host", "127.0.0.1"}, {"port", 9}, {"user", "u"}, {"database", "d"}};
  open_window(doc);
  select_row("0");
  // Two clicks before the UI thread serves events: the first run waits for its snapshot from this
  // thread while the second click comes.
  const std::string run_now = bar_button("\u25B6\uFE0FTG");
  interp().call(run_now, "invoke");
  interp().call(run_now, "invoke");
  const auto failures = [&] {
    const std::vector<std::string> pane = log_lines();
    return std::count_if(pane.begin(), pane.end(), [](const std::string& line) {
      return line.starts_with("[คู่] เกิดข้อผิดพลาด");
    });
  };
  ASSERT_TRUE(run_until([&] { return failures() == 1; }));
  EXPECT_TRUE(log_has("[คู่] กำลังทำงานอยู่ ไม่เริ่มซ้ำจนกว่ารอบนี้จะจบ"));

  // Once it has ended (its line is posted just before), the button runs the job again.
  ASSERT_TRUE(run_until([&] { return app().run_host()->running_jobs().size() == 0; }));
  press("\u25B6\uFE0FTG");
  EXPECT_TRUE(run_until([&] { return failures() == 2; }));
}

}  // namespace
}  // namespace varnock::test
