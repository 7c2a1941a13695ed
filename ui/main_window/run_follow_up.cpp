// The window's half of a run's end: the "ล่าสุด" cell, the run history, second tries and alerts.
#include <chrono>

#include "config/failure_settings.h"
#include "connectors/telegram.h"
#include "jobs/alert_target.h"
#include "jobs/job_record.h"
#include "jobs/job_run.h"
#include "jobs/job_run_values.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::ui {
namespace {

// Where alerts go, with the route every delivery of this document takes.
std::optional<jobs::AlertRoute> alert_route(const config::Json& root) {
  const std::optional<jobs::AlertTarget> target = jobs::alert_target(root);
  // Without a target the route stays empty, and so does `alert` in the follow-up settings.
  if (!target) return std::nullopt;
  jobs::AlertRoute route{
      target->bot_token, target->chat_id, std::string(connectors::DEFAULT_TELEGRAM_API_URL), {}};
  const auto api_url = root.find("telegram_api_url");
  // The default address gives way only to a text value; an absent member or one of another type
  // leaves it in place.
  if (api_url != root.end() && api_url->is_string()) route.api_url = api_url->get<std::string>();
  const auto proxy = root.find("telegram_proxy");
  if (proxy != root.end() && proxy->is_string()) route.proxy_setting = proxy->get<std::string>();
  return route;
}

}  // namespace

// Reads the document afresh at each call, so a changed setting counts from the next time the
// follow-up asks.
jobs::FollowUpSettings VarnockApp::_follow_up_settings() const {
  jobs::FollowUpSettings settings;
  const config::Json& root = cfg.root();
  settings.retry_failed_runs = config::retry_failed_runs(root);
  settings.alert = alert_route(root);
  return settings;
}

bool VarnockApp::_is_scheduled(const config::JobRecord& job) const {
  for (const config::JobRecord& record : cfg.jobs()) {
    // Compares the record pointers, not their contents: jobs with equal fields stay distinct, and
    // a record no longer in the document falls through to false.
    if (record == job) return jobs::flag_is_on(*record, "enabled");
  }
  return false;
}

// Needs `scheduler` to exist already, and _detach drops the follow-up before the scheduler it
// refers to. The hooks capture the link, host, log channel or dispatcher instead of `this`, so one
// called after the window has gone finds a null `app` and not a dangling window.
void VarnockApp::_start_follow_up() {
  jobs::RunFollowUp::Hooks hooks;
  hooks.settings = [link = link_] {
    return link->app != nullptr ? link->app->_follow_up_settings() : jobs::FollowUpSettings{};
  };
  hooks.still_scheduled = [link = link_](const config::JobRecord& job) {
    return link->app != nullptr && link->app->_is_scheduled(job);
  };
  hooks.start_run = [host = run_host()](const config::JobRecord& job, jobs::RunStart start) {
    jobs::_run_job(host, job, start);
  };
  hooks.logmsg = [log = log_channel_](std::string line) { log->log(line); };
  hooks.to_ui = [dispatcher = root.dispatcher()](std::function<void()> work) {
    try {
      dispatcher.post(std::move(work));
    } catch (...) {
      // The event loop has ended: nothing follows a run any more.
    }
  };
  // A failure to queue the work ends as a log line here and does not reach the caller.
  hooks.submit = [host = run_host(), log = log_channel_](std::function<void()> work) {
    try {
      host->run_queue().submit(std::move(work));
    } catch (const std::exception& failure) {
      log->log(std::string("แจ้งเตือนไม่สำเร็จ: ") + failure.what());
    }
  };
  follow_up_ = std::make_unique<jobs::RunFollowUp>(*scheduler, scheduler_clock_, std::move(hooks));
}

// The history and the table take the record first, so they have it even when there is no
// follow-up. A missed fire time arrives here from the scheduler's missed handler with no run
// behind it, so it goes to fire_missed without the job.
void VarnockApp::_on_run_ended(jobs::RunRecord record, const config::JobRecord& job) {
  if (history_writer) history_writer(record);
  _show_last_run(record);
  if (!follow_up_) return;
  if (record.outcome == jobs::RunOutcome::missed) {
    follow_up_->fire_missed(record);
  } else {
    follow_up_->run_ended(job, record);
  }
}

}  // namespace varnock::ui
