// The main window: the job table, the button bar, the template and SQL editors, the preview table
// and the log pane, over the application's root window.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/document.h"
#include "connectors/value.h"
#include "jobs/run_chart/run_chart.h"
#include "jobs/run_follow_up.h"
#include "jobs/run_host.h"
#include "jobs/run_record.h"
#include "jobs/scheduler.h"
#include "ui/main_window/local_time.h"
#include "ui/main_window/log_channel.h"
#include "ui/main_window/window_link.h"
#include "ui/style/ttk_style.h"
#include "ui/tk/interp.h"
#include "ui/widgets/toplevel.h"

namespace varnock::ui {

class PowerWatch;
class WindowRunHost;

// Runs on the UI thread, except logmsg() and _show_preview(), which any thread may call. The
// object must live as long as its root window is shown (start-up keeps it for the whole run).
class VarnockApp {
 public:
  using LogHook = LogChannel::Hook;

  // Builds the window into the root window of `root`: fonts and styles, the document (`document`,
  // else loaded afresh from config.json), the title, the scheduler (started), the widgets, the job
  // table and the schedule of every enabled job.
  // `wrap_log`, when given, wraps the log hook before the window logs anything, so that the
  // lines of the build itself (the schedule of each job) reach what it adds.
  explicit VarnockApp(tk::Interp& root, std::optional<config::Document> document = std::nullopt,
                      const std::function<LogHook(LogHook)>& wrap_log = {});
  // Stops the scheduler and detaches the window from job runs still under way; their remaining
  // previews and lines are dropped.
  ~VarnockApp();
  VarnockApp(const VarnockApp&) = delete;
  VarnockApp& operator=(const VarnockApp&) = delete;

  // --- Fields
  tk::Interp& root;
  config::Document cfg;
  std::unique_ptr<jobs::Scheduler> scheduler;
  // Absent only when applying the style failed before the style object was made.
  std::optional<TtkStyle> style;
  // Widget paths.
  std::string main_pane;
  std::string tree;
  std::string btn_add;
  std::string btn_edit;
  std::string txt_msg;
  std::string txt_sql;
  std::string preview;
  std::string log;
  // One line under the panes: the selected job's last run's own final line.
  std::string status;
  // The job editor or units dialog opened last (closed since, perhaps): it owns the commands its
  // widgets run, so it lives until the next one opens or the window goes.
  std::unique_ptr<Toplevel> dialog;
  // The chart the last preview drew (closed since, perhaps).
  std::unique_ptr<Toplevel> chart_window;
  // The program's own faces, for drawing charts (start-up sets it).
  std::filesystem::path fonts_folder;

  // --- Log
  // Appends "[{now}] {text}" as a line of the log pane, through the log hook. Any thread: off the
  // UI thread the line is handed over and the call returns at once; the time stamp is taken now.
  void logmsg(const std::string& text);
  // The hook every logmsg goes through; it starts as the pane writer. A replacement (the activity
  // log's mirror) is called on the logging thread and must be safe on any thread.
  LogHook logmsg_hook() const;
  void set_logmsg_hook(LogHook hook);

  // --- Job table and selection
  void _load_jobs_to_tree();
  // The position named by the topmost selected row, or nothing.
  std::optional<std::size_t> _get_selected_index();
  // The record itself at that position, or null when nothing is selected or the position lies
  // outside "jobs".
  config::JobRecord _get_selected_job_obj();
  void on_tree_select();

  // --- Last run of each job (the "ล่าสุด" column)
  // Keeps `record` as the latest run of its job name and shows it in the row(s) of that name: the
  // cell, the failed-row mark, and the status line when such a row is selected.
  void _show_last_run(const jobs::RunRecord& record);
  // At start, from the run history as read back: the latest record of each job name.
  void _restore_last_runs(const std::vector<jobs::RunRecord>& records);
  // The latest run of each job name shown so far.
  const std::map<std::string, jobs::RunRecord>& last_runs() const { return last_runs_; }

  // --- Closing
  // The root window's close button. With runs sending, asks whether to wait for them (up to
  // CLOSE_WAIT_LIMIT), stop them now, or keep the window; without, closes at once.
  void on_close_request();
  // A setup's request to end: no question; runs under way are waited for as the question's "wait"
  // answer does, then the rest recorded as cut short.
  void close_for_setup();
  // Logs each run under way as cut short and records it in the history: the program ends now.
  void _record_runs_cut_short();
  // How long closing waits for runs before it stops them: a report normally goes out within
  // seconds; a database or Telegram that does not answer is not waited out.
  static constexpr std::chrono::minutes CLOSE_WAIT_LIMIT{2};
  std::chrono::milliseconds close_wait_limit = CLOSE_WAIT_LIMIT;  // tests shorten it

  // --- Buttons
  void add_job_dialog();        // "➕เพิ่ม"
  void edit_selected_job();     // "✏️แก้ไข"
  void delete_selected_job();   // "🗑️ลบ"
  void edit_global_settings();  // "⚙️SetTG"
  void toggle_theme();          // "🎨ธีม"
  void save_all();              // "💾บันทึก"
  void reschedule_all();        // "🔁Log"
  void preview_sql_current();   // "Query"; a job with a chart also shows its picture
  void run_selected_job_now();  // "▶️TG"

  // --- Preview
  // Any thread: off the UI thread the rows are handed over and the call returns at once.
  void _show_preview(const Rows& rows);

  // --- Style and window
  void _apply_fonts();
  void _maximize_soft();
  // Whether the window is maximised now, as the system reports it.
  bool _is_maximized();

  // --- For the dialogs
  // The default delivery target's "unit" (empty when absent): the unit a new job starts with.
  std::string _default_unit() const;
  // The job editor's result for a new job: appended, saved, table refilled, rescheduled, logged.
  void _on_job_added(config::Json record);
  // The job editor's result for the job at `position`: replaces it as a whole, saved, table
  // refilled, rescheduled, logged; the editors then show the new record's texts.
  void _on_job_edited(std::size_t position, config::Json record);
  // The units dialog's new default delivery target: stored, saved, logged, table refilled.
  void _on_telegram_target_saved(config::Json target);
  // Logs "คำเตือน: {message}" for a failed save that has a message; after "💾บันทึก", a delete and
  // the job editor's add and edit, so nobody takes an unsaved change for a saved one.
  void _report_failed_save(const config::SaveResult& saved);
  // While a save of the document could not write config.json (another program held it, and the
  // fallback file took the document), tries again every few seconds; once config.json has the
  // document, logs so. Rearms itself for the window's lifetime.
  void _rewrite_config_when_behind();

  // The whole text of a text widget, or replaces it.
  std::string _text_content(const std::string& widget);
  void _set_text_content(const std::string& widget, std::string_view text);

  // --- Job runs
  // Starts a run of `job` on its own worker thread, hosted by this window; returns at once.
  void _run_job(const config::JobRecord& job);
  // The UI thread's half of a run's start: the editors' write-back when `job` is the selected
  // record, then the copy the worker works on.
  jobs::RunSnapshot _take_run_snapshot(const config::JobRecord& job);
  std::shared_ptr<jobs::RunHost> run_host() const;

  // --- After a run
  // Appends a run's record to the run history (set by start-up; none in tests that need none).
  std::function<void(const jobs::RunRecord&)> history_writer;
  // The UI thread's half of a run's end (or of a missed fire time, outcome "missed"): the run
  // history, the job table's "ล่าสุด" cell, then a second try or an alert. `job` is the record
  // the run was started with (null for a run cut short at closing).
  void _on_run_ended(jobs::RunRecord record, const config::JobRecord& job = nullptr);
  // What the document says about second tries and alerts, now.
  jobs::FollowUpSettings _follow_up_settings() const;
  // Whether `job` is still a record of the document (the same object) and switched on.
  bool _is_scheduled(const config::JobRecord& job) const;

  // The pane writer itself, on the UI thread: appends one finished line.
  void _append_to_log_pane(const std::string& line);

 private:
  // Cuts every road from Tk, the scheduler and job runs to this object.
  void _detach() noexcept;
  void _build_ui();
  void _build_job_side(const std::string& parent);
  void _build_editor_side(const std::string& parent);
  // Shares a job table narrower than its designed columns out among them.
  void _fit_job_columns(int table_width);
  void _schedule_all_enabled_jobs();
  void _apply_preview(const Rows& rows);
  // Draws the preview's chart and shows it in a window of its own, or logs why it cannot.
  void _show_chart(jobs::RunChart& chart, const std::string& name);
  // Tags of a row of the job named `name`, and its "ล่าสุด" cell ("" without a run).
  std::vector<std::string> _row_tags(const std::string& name) const;
  std::string _last_run_cell(const std::string& name) const;
  // The status line for the selection: the selected job's last line, or nothing.
  void _show_selected_run_line();
  // Closing with runs under way: the answers to the question.
  void _wait_for_runs_then_close();
  void _check_runs_before_close();
  void _stop_runs_and_close();
  void _close_now();
  // A Tcl command running `action`, deleted with the window.
  std::string _command(std::function<void()> action);

  void _start_follow_up();

  std::shared_ptr<jobs::Clock> scheduler_clock_ = std::make_shared<jobs::SystemClock>();
  std::unique_ptr<jobs::RunFollowUp> follow_up_;
  std::shared_ptr<WindowLink> link_;
  std::shared_ptr<LogChannel> log_channel_;
  std::shared_ptr<WindowRunHost> run_host_;
  std::string bottom_bar_;
  std::vector<std::string> commands_;
  std::string maximize_timer_;
  std::string rewrite_timer_;
  std::unique_ptr<PowerWatch> power_watch_;  // the computer's sleep (power_watch.h)
  std::map<std::string, jobs::RunRecord> last_runs_;
  // While closing waits for runs: the next look, and when the wait gives up.
  std::string close_timer_;
  std::chrono::steady_clock::time_point close_deadline_{};
  bool closing_question_open_ = false;
  // The start's maximise, then `checks_left` more looks whether it held (see varnock_app.cpp).
  void _maximize_at_start(int checks_left);
};

}  // namespace varnock::ui
