// The job table's "ล่าสุด" column: the last run of each job name, its failed rows marked, and the
// selected job's final line in the status line.
#include <chrono>

#include "jobs/run_history.h"
#include "ui/main_window/layout.h"
#include "ui/main_window/record_text.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::ui {

std::string VarnockApp::_last_run_cell(const std::string& name) const {
  const auto found = last_runs_.find(name);
  if (found == last_runs_.end() || !scheduler) return {};
  // Bangkok time, as the schedule reads it, whatever zone the computer is set to.
  return jobs::last_run_cell(found->second, *scheduler->zone(), scheduler_clock_->now());
}

std::vector<std::string> VarnockApp::_row_tags(const std::string& name) const {
  const auto found = last_runs_.find(name);
  if (found == last_runs_.end() || !jobs::is_failure(found->second.outcome)) return {};
  return {std::string(FAILED_ROW_TAG)};
}

void VarnockApp::_show_last_run(const jobs::RunRecord& record) {
  last_runs_.insert_or_assign(record.job, record);
  const std::string cell = _last_run_cell(record.job);
  const std::vector<std::string> tags = _row_tags(record.job);
  // Jobs may share a name: the run is each one's as far as the table can tell.
  const auto& records = cfg.jobs();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (member_text(*records[i], "name") != record.job) continue;
    const std::string id = std::to_string(i);
    if (root.call(tree, "exists", id) != "1") continue;
    root.call(tree, "set", id, "last_run", cell);
    root.call(tree, "item", id, "-tags", tags);
  }
  _show_selected_run_line();
}

void VarnockApp::_restore_last_runs(const std::vector<jobs::RunRecord>& records) {
  for (const auto& [name, record] : jobs::last_runs(records)) _show_last_run(record);
}

void VarnockApp::_show_selected_run_line() {
  if (status.empty()) return;
  std::string line;
  if (const config::JobRecord job = _get_selected_job_obj(); has_fields(job)) {
    const auto found = last_runs_.find(member_text(*job, "name"));
    if (found != last_runs_.end()) line = found->second.line;
  }
  root.call(status, "configure", "-text", line);
}

}  // namespace varnock::ui
