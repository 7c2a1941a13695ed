// The job table's "ล่าสุด" column through the real window: each job's latest run, failed rows
// marked, the selected job's final line in the status line, and the column filled again from
// the run history after a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "jobs/run_history.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/main_window/layout.h"

namespace varnock::test {
namespace {

using config::Json;
using jobs::RunOutcome;
using Strings = std::vector<std::string>;

// Two jobs share the name "A": a run is shown in both of their rows.
Json four_jobs() {
  return document_with_jobs(Json::parse(R"([
    {"name": "A", "times": ["08:30"]},
    {"name": "B", "times": ["09:00"]},
    {"name": "A", "times": ["17:45"]},
    {"name": "C", "times": []}
  ])"));
}

class LastRunTest : public MainWindowTest {
 protected:
  // `hour`:`minute` in Bangkok, `days_back` days before today there.
  jobs::Clock::time_point bangkok(int hour, int minute, int days_back = 0) {
    const jobs::ScheduleZone& zone = *app().scheduler->zone();
    const auto today = zone.wall_time(std::chrono::system_clock::now()).date;
    return zone.instant(today - std::chrono::days(days_back), hour, minute);
  }
  jobs::RunRecord run(const std::string& job, RunOutcome outcome, jobs::Clock::time_point at,
                      const std::string& line) {
    jobs::RunRecord record;
    record.job = job;
    record.cause = jobs::RunCause::scheduled;
    record.fire_time = at;
    record.started = at;
    record.ended = at + std::chrono::seconds(3);
    record.outcome = outcome;
    record.line = line;
    if (jobs::is_failure(outcome)) record.failure = line;
    return record;
  }

  Strings last_run_cells() {
    Strings cells;
    for (const std::string& id : job_row_ids())
      cells.push_back(interp().call(app().tree, "set", id, "last_run"));
    return cells;
  }
  // The rows carrying the failed mark.
  Strings failed_rows() { return interp().call_list(app().tree, "tag", "has", ui::FAILED_ROW_TAG); }
};

// WCAG's contrast ratio of two colours as Tk resolves them.
double contrast(ui::tk::Interp& in, std::string_view a, std::string_view b) {
  const auto luminance = [&](std::string_view colour) {
    const Strings rgb = in.call_list("winfo", "rgb", ".", colour);
    double sum = 0;
    constexpr double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      const double c = std::stoi(rgb.at(i)) / 65535.0;
      sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  const double x = luminance(a);
  const double y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(LastRunTest, EachRowShowsItsJobsLatestRunAndFailedRowsAreMarked) {
  open_window(four_jobs());
  EXPECT_EQ(last_run_cells(), (Strings{"", "", "", ""}));
  EXPECT_TRUE(failed_rows().empty());

  struct Step {
    const char* job;
    RunOutcome outcome;
    int hour, minute, days_back;
    Strings cells;
    Strings failed;
  };
  const Step steps[] = {
      {"A", RunOutcome::sent, 8, 30, 0, {"08:30 ✓ ส่งแล้ว", "", "08:30 ✓ ส่งแล้ว", ""}, {}},
      {"B",
       RunOutcome::failed,
       9,
       0,
       0,
       {"08:30 ✓ ส่งแล้ว", "09:00 ✗ ล้มเหลว", "08:30 ✓ ส่งแล้ว", ""},
       {"1"}},
      // Only the latest counts, and a run of another day says its date.
      {"A", RunOutcome::cut_short, 17, 45, 1, {"", "09:00 ✗ ล้มเหลว", "", ""}, {"0", "1", "2"}},
      {"A",
       RunOutcome::skipped,
       8,
       30,
       0,
       {"08:30 – ข้าม", "09:00 ✗ ล้มเหลว", "08:30 – ข้าม", ""},
       {"1"}},
      {"B",
       RunOutcome::missed,
       9,
       0,
       0,
       {"08:30 – ข้าม", "09:00 ⏸ ข้ามรอบ", "08:30 – ข้าม", ""},
       {"1"}},
      // A job no longer in the table changes nothing.
      {"gone",
       RunOutcome::failed,
       7,
       0,
       0,
       {"08:30 – ข้าม", "09:00 ⏸ ข้ามรอบ", "08:30 – ข้าม", ""},
       {"1"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.job) + " " + std::string(jobs::run_outcome_name(step.outcome)));
    app()._show_last_run(run(step.job, step.outcome,
                             bangkok(step.hour, step.minute, step.days_back),
                             "[" + std::string(step.job) + "] line"));
    Strings cells = step.cells;
    if (step.days_back > 0) {
      // "DD/MM 17:45 ✗ ส่งไม่ครบ" for yesterday's run in both rows of "A".
      const std::string yesterday = last_run_cells()[0];
      EXPECT_EQ(yesterday.size(), std::string("dd/mm 17:45 ✗ ส่งไม่ครบ").size()) << yesterday;
      EXPECT_EQ(yesterday.substr(2, 1) + yesterday.substr(5), "/ 17:45 ✗ ส่งไม่ครบ") << yesterday;
      cells[0] = cells[2] = yesterday;
    }
    EXPECT_EQ(last_run_cells(), cells);
    EXPECT_EQ(failed_rows(), step.failed);
  }

  // A refill (here by "💾บันทึก") keeps the cells and the marks.
  const Strings before = last_run_cells();
  press("\U0001F4BEบันทึก");
  EXPECT_EQ(last_run_cells(), before);
  EXPECT_EQ(failed_rows(), Strings{"1"});

  // The mark reads well: its text on its background, on either theme.
  const auto option = [&](const char* name) {
    return interp().call(app().tree, "tag", "configure", ui::FAILED_ROW_TAG, name);
  };
  for (int theme = 0; theme < 2; ++theme) {
    SCOPED_TRACE(app().style->theme_use());
    ASSERT_FALSE(option("-background").empty());
    EXPECT_GE(contrast(interp(), option("-foreground"), option("-background")), 4.5);
    EXPECT_NE(option("-background"),
              interp().call("ttk::style", "lookup", "Treeview", "-fieldbackground"));
    press("\U0001F3A8ธีม");
  }
}

TEST_F(LastRunTest, SelectingARowShowsItsLastRunsOwnLineAndNothingWithoutOne) {
  open_window(four_jobs());
  // The failure's own words, brackets and braces included, shown as themselves.
  const std::string failure =
      "[B] เกิดข้อผิดพลาด: Can't connect to server on '10.0.0.5' (113) [exec touch x] {y";
  app()._show_last_run(run("B", RunOutcome::failed, bangkok(9, 0), failure));
  app()._show_last_run(run("A", RunOutcome::sent, bangkok(8, 30), "[A] ส่งสำเร็จ"));
  EXPECT_EQ(status_text(), "");

  select_row("1");
  EXPECT_EQ(status_text(), failure);
  select_row("3");  // "C" has not run
  EXPECT_EQ(status_text(), "");
  select_row("2");
  EXPECT_EQ(status_text(), "[A] ส่งสำเร็จ");
  // A run ending while its row is selected shows at once.
  app()._show_last_run(run("A", RunOutcome::no_target, bangkok(17, 45), "[A] ไม่มีปลายทาง"));
  EXPECT_EQ(status_text(), "[A] ไม่มีปลายทาง");
  select_nothing();
  EXPECT_EQ(status_text(), "");

  // The line stays inside the window, however long: it wraps at the window's width.
  select_row("1");
  const int window = std::stoi(interp().call("winfo", "width", "."));
  EXPECT_LE(std::stoi(interp().call("winfo", "reqwidth", app().status)), window);
}

TEST_F(LastRunTest, AfterARestartTheColumnIsFilledFromTheHistory) {
  open_window(four_jobs());
  // The history as runs write it, a damaged line and a foreign one among them.
  const jobs::RunRecord records[] = {
      run("B", RunOutcome::sent, bangkok(9, 0, 1), "[B] ส่งสำเร็จ"),
      run("A", RunOutcome::sent, bangkok(8, 30), "[A] ส่งสำเร็จ"),
      run("B", RunOutcome::failed, bangkok(9, 0), "[B] เกิดข้อผิดพลาด: timeout"),
      run("gone", RunOutcome::sent, bangkok(7, 0), "[gone] ส่งสำเร็จ"),
  };
  std::string history;
  for (const jobs::RunRecord& record : records) {
    history += jobs::run_history_line(record) + "\n";
    if (record.job == "A") history += "{\"job\": \"A\", \"outcome\n[]\n";
  }
  close_window();

  open_window(four_jobs());
  app()._restore_last_runs(jobs::read_run_history(history));

  EXPECT_EQ(last_run_cells(), (Strings{"08:30 ✓ ส่งแล้ว", "09:00 ✗ ล้มเหลว", "08:30 ✓ ส่งแล้ว", ""}));
  EXPECT_EQ(failed_rows(), Strings{"1"});
  select_row("1");
  EXPECT_EQ(status_text(), "[B] เกิดข้อผิดพลาด: timeout");
}

}  // namespace
}  // namespace varnock::test
