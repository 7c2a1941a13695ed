// What a job run's worker thread asks of its host, the main window, and what it receives.
//
// The worker never touches a widget or the configuration document: it asks the host for a run
// snapshot (built on the UI thread), and hands the host its preview rows and log lines. The main
// window implements RunHost over its UI-thread dispatcher: snapshot() through `call` (wait for the
// answer), show_preview() and logmsg() through `post` (no wait, applied in the order posted).
//
// Lifetime: every run holds the host through a std::shared_ptr until it ends, so the host may
// outlive the window; once the event loop has ended its operations must not touch Tk (the
// dispatcher drops work posted after that) and snapshot() must return nothing instead of waiting
// for an answer that never comes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "config/document.h"
#include "connectors/value.h"
#include "jobs/run_chart/run_chart.h"
#include "jobs/run_queue.h"
#include "jobs/run_record.h"
#include "jobs/running_jobs.h"

namespace varnock::jobs {

// Copies of what a run reads, taken on the UI thread at the start of the run.
struct RunSnapshot {
  // The record's "name", "sql", "message", "unit", "bot_token", "chat_id", "skip_when_empty",
  // "attach_xlsx" and "chart", those that are present (an absent key stays absent), in the record's
  // order.
  config::Json job = config::Json::object();
  config::Json db;             // the document's "db"; null when absent
  config::Json telegram;       // the default delivery target, "telegram"; null when absent
  config::Json telegram_list;  // the unit entries, "telegram_list"; null when absent
  // The document's optional top-level "telegram_api_url" (Bot API base URL), when it is text.
  std::optional<std::string> telegram_api_url;
  // Where a run with "attach_xlsx" writes its workbook meanwhile: the application folder.
  std::filesystem::path work_folder;
  // Rows per sheet and largest file to send; 0 means Excel's and Telegram's own (tests lower them).
  std::uint64_t xlsx_sheet_rows = 0;
  std::uint64_t xlsx_max_bytes = 0;
  // The free bytes of the work folder's disk; the system's answer when empty (tests).
  std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> xlsx_free_space;
  // The document's optional top-level "telegram_proxy" (empty = automatic), when it is text.
  std::string telegram_proxy;
  // Where a run with "chart" finds the program's own faces to draw with.
  std::filesystem::path fonts_folder;
  // How the chart is drawn; chart::draw_chart when empty (tests).
  ChartDrawer chart_drawer;
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Called on the worker thread; blocks it until the UI thread has built the snapshot with
  // take_run_snapshot() (jobs/job_run_snapshot.h), handing it the document, `job`, the record
  // now selected in the job table and the two editors' whole text. The UI thread never waits for
  // the worker.
  // Returns nothing when the UI thread is gone or will not answer (event loop ended, window
  // closed): the run then ends quietly, with no log line. An exception thrown here (or carried
  // over from the UI thread) ends the run with its failure line, so its what() must read well to
  // the operator.
  virtual std::optional<RunSnapshot> snapshot(const config::JobRecord& job) = 0;

  // Called on the worker thread; returns at once. The UI thread shows the rows in the preview
  // table (_show_preview; an empty list empties it). Dropped silently once the UI is gone.
  virtual void show_preview(Rows rows) noexcept = 0;

  // Called on the worker thread; returns at once. The UI thread appends the text as one line of
  // the run log (time stamp added there; the file log mirrors it). Dropped silently once the UI
  // is gone.
  virtual void logmsg(std::string line) noexcept = 0;

  // Called on the worker thread after the final line; returns at once. The UI thread shows it in
  // the job table, writes it to the run history, and decides on a second try or an alert.
  // Dropped silently once the UI is gone.
  // `job` is the record the run was started with.
  virtual void run_ended(const config::JobRecord& job, RunRecord record) noexcept {
    (void)job;
    (void)record;
  }

  // Where this host's runs wait for a worker thread: at most MAX_CONCURRENT_RUNS at once.
  RunQueue& run_queue() { return run_queue_; }
  // The records with a run of this host under way or waiting.
  RunningJobs& running_jobs() { return running_jobs_; }

 private:
  RunningJobs running_jobs_;  // outlives the runs: each holds the host
  RunQueue run_queue_;
};

}  // namespace varnock::jobs
