#include "ui/main_window/varnock_app.h"

#include <charconv>

#include "config/config_file.h"
#include "config/file_io.h"
#include "config/paths.h"
#include "jobs/job_record.h"
#include "jobs/job_run.h"
#include "jobs/job_run_snapshot.h"
#include "jobs/job_run_values.h"
#include "jobs/missed_fire_line.h"
#include "jobs/schedule_binding.h"
#include "ui/main_window/layout.h"
#include "ui/main_window/power_watch.h"
#include "ui/main_window/record_text.h"
#include "ui/main_window/window_run_host.h"

namespace varnock::ui {
namespace {

constexpr int MAXIMIZE_DELAY_MS = 100;
// A window manager may answer an earlier change of the window after the maximise and so undo it
// (Wine under openbox on a busy machine then restores the window for good): the start looks again
// this often, for about three seconds, and maximises again while the window is not. The first look
// that finds it maximised ends them, long before a user could have restored it.
constexpr int MAXIMIZE_CHECK_MS = 200;
constexpr int MAXIMIZE_CHECKS = 15;

// The pane writer: takes the time stamp at once, writes on the UI thread.
LogChannel::Hook pane_writer(tk::Dispatcher dispatcher, std::shared_ptr<const WindowLink> link) {
  return [dispatcher = std::move(dispatcher), link = std::move(link)](const std::string& text) {
    std::string line = "[" + now() + "] " + text + "\n";
    if (dispatcher.on_ui_thread()) {
      if (link->app != nullptr) link->app->_append_to_log_pane(line);
      return;
    }
    dispatcher.post([link, line = std::move(line)] {
      if (link->app != nullptr) link->app->_append_to_log_pane(line);
    });
  };
}

// Skipped fire times are logged from the UI thread, which owns the records and their names.
jobs::Scheduler::MissedHandler missed_fire_reporter(tk::Dispatcher dispatcher,
                                                    std::shared_ptr<const WindowLink> link,
                                                    jobs::TimeZonePtr zone) {
  return [dispatcher = std::move(dispatcher), link = std::move(link),
          zone = std::move(zone)](const jobs::MissedFires& missed) {
    const auto now = std::chrono::system_clock::now();
    try {
      dispatcher.post([link, zone, missed, now] {
        if (link->app == nullptr) return;
        jobs::RunRecord record;
        record.job = jobs::member_text(*missed.record, "name");
        record.cause = jobs::RunCause::missed;
        record.fire_time = missed.first;
        record.started = record.ended = now;
        record.outcome = jobs::RunOutcome::missed;
        record.failure = "ข้ามรอบ — เครื่องไม่ได้ทำงานตอนนั้น";
        if (missed.count > 1) {
          record.failure += " (" + std::to_string(missed.count) + " รอบ)";
        }
        record.line = jobs::missed_fire_line(*missed.record, missed, *zone, now);
        link->app->logmsg(record.line);
        link->app->_on_run_ended(std::move(record), missed.record);
      });
    } catch (...) {
      // The event loop has ended: there is no log left to write to.
    }
  };
}

}  // namespace

VarnockApp::VarnockApp(tk::Interp& root_window, std::optional<config::Document> document,
                       const std::function<LogHook(LogHook)>& wrap_log)
    : root(root_window),
      link_(std::make_shared<WindowLink>(WindowLink{this})),
      log_channel_(std::make_shared<LogChannel>(pane_writer(root.dispatcher(), link_))),
      run_host_(std::make_shared<WindowRunHost>(root.dispatcher(), link_, log_channel_)) {
  try {
    if (wrap_log) set_logmsg_hook(wrap_log(logmsg_hook()));
    _apply_fonts();
    cfg = document ? std::move(*document) : config::load_config();
    root.call("wm", "title", ".", WINDOW_TITLE);
    scheduler = std::make_unique<jobs::Scheduler>(scheduler_clock_);
    scheduler->set_missed_handler(
        missed_fire_reporter(root.dispatcher(), link_, scheduler->zone()));
    scheduler->start();
    _start_follow_up();
    power_watch_ = watch_power(root, link_, *scheduler);
    _build_ui();
    maximize_timer_ = root.after(MAXIMIZE_DELAY_MS, [link = link_] {
      if (link->app != nullptr) link->app->_maximize_at_start(MAXIMIZE_CHECKS);
    });
    _load_jobs_to_tree();
    _schedule_all_enabled_jobs();
    _rewrite_config_when_behind();
  } catch (...) {
    _detach();
    throw;
  }
}

void VarnockApp::_maximize_at_start(int checks_left) {
  _maximize_soft();
  if (checks_left <= 0) return;
  maximize_timer_ = root.after(MAXIMIZE_CHECK_MS, [link = link_, checks_left] {
    if (link->app == nullptr) return;
    if (link->app->_is_maximized()) {
      link->app->maximize_timer_.clear();
      return;
    }
    link->app->_maximize_at_start(checks_left - 1);
  });
}

VarnockApp::~VarnockApp() {
  _detach();
}

void VarnockApp::_detach() noexcept {
  link_->app = nullptr;
  // It holds the scheduler, and the system's notices reach it until it goes.
  power_watch_.reset();
  // No entry fires once this returns; runs already started keep the host and find no window.
  follow_up_.reset();
  scheduler.reset();
  // Each step on its own: when the root window is gone, so are its widgets and timers.
  const auto quietly = [](auto&& step) {
    try {
      step();
    } catch (const std::exception&) {
    }
  };
  if (!maximize_timer_.empty()) quietly([&] { root.after_cancel(maximize_timer_); });
  if (!rewrite_timer_.empty()) quietly([&] { root.after_cancel(rewrite_timer_); });
  if (!close_timer_.empty()) quietly([&] { root.after_cancel(close_timer_); });
  // The close button's command goes with this object: the window manager's default closes again.
  if (!tree.empty()) quietly([&] { root.call("wm", "protocol", ".", "WM_DELETE_WINDOW", ""); });
  if (!tree.empty()) {
    quietly([&] { root.unbind(tree, "<<TreeviewSelect>>"); });
    quietly([&] { root.unbind(tree, "<Configure>"); });
  }
  if (!status.empty()) quietly([&] { root.unbind(status, "<Configure>"); });
  for (const std::string& widget : {main_pane, status, bottom_bar_, log}) {
    if (!widget.empty()) quietly([&] { root.call("destroy", widget); });
  }
  for (const std::string& name : commands_) quietly([&] { root.delete_command(name); });
}

void VarnockApp::_rewrite_config_when_behind() {
  if (const auto behind = cfg.file_notes().behind_file;
      behind && config::_safe_write_json(*behind, cfg, config::BusyFile::give_up).ok)
    logmsg("บันทึกการตั้งค่าลง " + config::file_io::path_text(*behind) +
           " ได้แล้ว: ไฟล์หลักมีการตั้งค่าล่าสุดอีกครั้ง");
  rewrite_timer_ = root.after(config::REWRITE_INTERVAL_MS, [link = link_] {
    if (link->app != nullptr) link->app->_rewrite_config_when_behind();
  });
}

// --- Log
// ------------------------------------------------------------------------------------------

void VarnockApp::logmsg(const std::string& text) {
  log_channel_->log(text);
}

VarnockApp::LogHook VarnockApp::logmsg_hook() const {
  return log_channel_->hook();
}

void VarnockApp::set_logmsg_hook(LogHook hook) {
  log_channel_->set_hook(std::move(hook));
}

void VarnockApp::_append_to_log_pane(const std::string& line) {
  root.call(log, "configure", "-state", "normal");
  root.call(log, "insert", "end", line);
  root.call(log, "see", "end");
  root.call(log, "configure", "-state", "disabled");
}

// --- Job table and selection ---------------------------------------------------------------------

void VarnockApp::_load_jobs_to_tree() {
  root.call(tree, "delete", root.call_obj(tree, "children", ""));
  const config::Json no_target;
  const auto telegram = cfg.root().find("telegram");
  const config::Json& target = telegram == cfg.root().end() ? no_target : *telegram;
  const auto& records = cfg.jobs();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const jobs::JobRowCells cells = jobs::job_row_cells(i, *records[i], target);
    // The last run belongs to the job's name, so it survives a refill and an edit that keeps it.
    const std::string name = member_text(*records[i], "name");
    root.call(tree, "insert", "", "end", "-id", std::to_string(i), "-values",
              tk::make_list(cells.no, cells.unit, cells.name, cells.days, cells.times,
                            cells.enabled, _last_run_cell(name)),
              "-tags", _row_tags(name));
  }
  _show_selected_run_line();
}

std::optional<std::size_t> VarnockApp::_get_selected_index() {
  const std::vector<std::string> selection = root.call_list(tree, "selection");
  if (selection.empty()) return std::nullopt;
  // Tk lists the selection in the table's order: the first is the topmost.
  const std::string& id = selection.front();
  std::size_t position = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), position);
  if (error != std::errc() || end != id.data() + id.size()) return std::nullopt;
  return position;
}

config::JobRecord VarnockApp::_get_selected_job_obj() {
  const std::optional<std::size_t> position = _get_selected_index();
  if (!position || *position >= cfg.jobs().size()) return nullptr;
  return cfg.jobs()[*position];
}

void VarnockApp::on_tree_select() {
  _show_selected_run_line();
  const config::JobRecord job = _get_selected_job_obj();
  if (!has_fields(job)) return;
  _set_text_content(txt_msg, member_text(*job, "message"));
  _set_text_content(txt_sql, member_text(*job, "sql"));
}

std::string VarnockApp::_text_content(const std::string& widget) {
  return root.call(widget, "get", "1.0", "end");
}

void VarnockApp::_set_text_content(const std::string& widget, std::string_view text) {
  root.call(widget, "delete", "1.0", "end");
  root.call(widget, "insert", "end", text);
}

// --- Scheduling and runs -------------------------------------------------------------------------

void VarnockApp::_schedule_all_enabled_jobs() {
  jobs::_schedule_all_enabled_jobs(
      *scheduler, cfg, [this](const std::string& line) { logmsg(line); },
      [host = run_host()](const config::JobRecord& job, jobs::Clock::time_point fire_time) {
        jobs::_run_job(host, job, {jobs::RunCause::scheduled, fire_time, 0});
      });
}

void VarnockApp::reschedule_all() {
  jobs::reschedule_all(
      *scheduler, cfg, [this](const std::string& line) { logmsg(line); },
      [host = run_host()](const config::JobRecord& job, jobs::Clock::time_point fire_time) {
        jobs::_run_job(host, job, {jobs::RunCause::scheduled, fire_time, 0});
      });
}

void VarnockApp::_run_job(const config::JobRecord& job) {
  jobs::_run_job(run_host(), job);
}

std::shared_ptr<jobs::RunHost> VarnockApp::run_host() const {
  return run_host_;
}

jobs::RunSnapshot VarnockApp::_take_run_snapshot(const config::JobRecord& job) {
  const jobs::EditorTexts editors{[this] { return _text_content(txt_sql); },
                                  [this] { return _text_content(txt_msg); }};
  jobs::RunSnapshot snapshot = jobs::take_run_snapshot(cfg, job, _get_selected_job_obj(), editors);
  // A run's workbook waits in the application folder until it is sent.
  snapshot.work_folder = config::CONFIG_PATH().parent_path();
  snapshot.fonts_folder = fonts_folder;
  return snapshot;
}

void VarnockApp::run_selected_job_now() {
  jobs::run_selected_job_now(
      _get_selected_job_obj(), run_host_->running_jobs(),
      [this](const config::JobRecord& job) { _run_job(job); },
      [this](const std::string& line) { logmsg(line); });
}

std::string VarnockApp::_command(std::function<void()> action) {
  std::string name = root.command(std::move(action));
  commands_.push_back(name);
  return name;
}

}  // namespace varnock::ui
