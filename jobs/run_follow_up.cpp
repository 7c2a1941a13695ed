/*
 * Decides what follows a scheduled run that failed: another try later, or an alert. run_ended
 * either books a one-off action in the scheduler, which comes back through to_ui into retry_due,
 * or passes the record to the alert path, as fire_missed does directly. That path collects records
 * for a short while, then send_gathered words them as one message and hands the sending to a
 * worker. The waiting callbacks hold only weak pointers to the shared State, so they do nothing
 * once the owner is gone.
 */
#include "jobs/run_follow_up.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "connectors/telegram.h"
#include "jobs/missed_fire_line.h"
#include "util/secret_filter.h"

namespace varnock::jobs {
namespace {

constexpr int TRIES = static_cast<int>(RETRY_DELAYS.size());

std::string job_line(std::string_view name, std::string_view text) {
  return "[" + std::string(name) + "] " + std::string(text);
}

std::string clock_text(Clock::time_point t, const ScheduleZone& zone) {
  return clock_text(zone.wall_time(t));
}

std::string tries_text(int attempt) {
  return std::to_string(attempt) + "/" + std::to_string(TRIES);
}

}  // namespace

// Held by shared_ptr so that callbacks can check whether it still exists. The scheduler is kept by
// reference and must outlive it.
struct RunFollowUp::State {
  State(Scheduler& s, std::shared_ptr<Clock> c, Hooks h)
      : scheduler(s), clock(std::move(c)), hooks(std::move(h)) {}

  Scheduler& scheduler;
  std::shared_ptr<Clock> clock;
  Hooks hooks;

  std::mutex mutex;  // the fields below
  std::map<std::string, Clock::time_point> last_alert;
  std::vector<RunRecord> gathered;
  bool gathering = false;

  const ScheduleZone& zone() const { return *scheduler.zone(); }

  // The record is dropped if alerts are off or its job was gathered within ALERT_THROTTLE. self is
  // the owning pointer to this same object, needed to make the weak one.
  void alert(const FollowUpSettings& settings, const RunRecord& record,
             const std::shared_ptr<State>& self) {
    if (!settings.alert) return;
    const Clock::time_point now = clock->now();
    std::lock_guard lock(mutex);
    const auto last = last_alert.find(record.job);
    // The hour runs from the last gathered record, not from a sent message, and dropped records do
    // not extend it: after 08:00, one at 08:40 is dropped and one at 09:00 is taken.
    if (last != last_alert.end() && now - last->second < ALERT_THROTTLE) return;
    last_alert.insert_or_assign(record.job, now);
    gathered.push_back(record);
    // A send is already booked and will take this record along.
    if (gathering) return;
    gathering = true;
    std::weak_ptr<State> weak = self;
    scheduler.add_once(now + ALERT_GATHER, [weak] {
      // Locked again inside the inner callback, because the state may be destroyed between the
      // scheduler's thread and the UI thread.
      if (auto state = weak.lock())
        state->hooks.to_ui([weak] {
          if (auto again = weak.lock()) again->send_gathered();
        });
    });
  }

  void send_gathered() {
    std::vector<RunRecord> failures;
    {
      std::lock_guard lock(mutex);
      // The list is emptied and the flag cleared under one lock, so a failure arriving after this
      // books a send of its own instead of waiting for one that has passed.
      failures.swap(gathered);
      gathering = false;
    }
    if (failures.empty()) return;
    const FollowUpSettings settings = hooks.settings();
    if (!settings.alert) return;  // switched off meanwhile
    const AlertRoute route = *settings.alert;
    // Failure texts are already free of tokens; the alert leaves the PC, so it is scrubbed
    // once more like every line that leaves.
    std::string text = util::process_secret_filter().scrub(alert_text(failures, zone()));
    const std::size_t count = failures.size();
    // The worker gets copies and no pointer to the state, so an alert under way does not depend on
    // the state's lifetime.
    auto logmsg = hooks.logmsg;
    hooks.submit([route, text = std::move(text), count, logmsg] {
      try {
        connectors::send_telegram(route.bot_token, route.chat_id, text, route.api_url,
                                  route.proxy_setting);
        logmsg("ส่งแจ้งเตือนแล้ว: รายงานไม่สำเร็จ " + std::to_string(count) + " งาน");
      } catch (const std::exception& failure) {
        logmsg(std::string("แจ้งเตือนไม่สำเร็จ: ") + failure.what());
      }
    });
  }

  // Everything is checked again because the settings, the job or the schedule may have changed
  // during the wait. A switched-off retry or a reached fire time still alerts; a job that was
  // disabled, edited or deleted is only logged.
  void retry_due(const config::JobRecord& job, const RunRecord& failed, int attempt,
                 const std::shared_ptr<State>& self) {
    const FollowUpSettings settings = hooks.settings();
    if (!settings.retry_failed_runs) {
      hooks.logmsg(job_line(failed.job, "ไม่ลองใหม่: ปิดการลองส่งใหม่แล้ว"));
      alert(settings, failed, self);
      return;
    }
    if (!hooks.still_scheduled(job)) {
      hooks.logmsg(job_line(failed.job, "ไม่ลองใหม่: งานถูกปิด แก้ไข หรือลบไปแล้ว"));
      return;
    }
    const auto next = scheduler.next_fire_of(job);
    if (next && clock->now() >= *next) {
      hooks.logmsg(job_line(failed.job, "ไม่ลองใหม่: ถึงเวลารอบถัดไปแล้ว"));
      alert(settings, failed, self);
      return;
    }
    hooks.logmsg(retry_line(failed.job, attempt, failed.fire_time, zone()));
    // The original fire time and the attempt number travel with the run, so if it fails too,
    // run_ended counts on from there.
    hooks.start_run(job, RunStart{RunCause::retry, failed.fire_time, attempt});
  }
};

RunFollowUp::RunFollowUp(Scheduler& scheduler, std::shared_ptr<Clock> clock, Hooks hooks)
    : state_(std::make_shared<State>(scheduler, std::move(clock), std::move(hooks))) {}

void RunFollowUp::run_ended(const config::JobRecord& job, const RunRecord& record) {
  // A run started by hand has its operator watching; a run cut short ends with the program.
  if (record.cause != RunCause::scheduled && record.cause != RunCause::retry) return;
  if (!is_failure(record.outcome) || record.outcome == RunOutcome::cut_short) return;
  State& state = *state_;
  const FollowUpSettings settings = state.hooks.settings();
  // Without a job there is nothing to start again, so such a failure goes straight to the alert.
  if (record.outcome == RunOutcome::failed && record.can_clear && settings.retry_failed_runs &&
      job) {
    const int attempt = record.attempt + 1;
    if (attempt > TRIES) {
      state.hooks.logmsg(
          job_line(record.job, "ลองใหม่ครบ " + std::to_string(TRIES) + " ครั้งแล้ว ยังไม่สำเร็จ"));
    } else {
      // Attempts count from 1 and the delays from 0: a record with attempt 0 waits 1 minute for
      // try 1, and one with attempt 4 would need try 5 and is given up above.
      const Clock::time_point at = state.clock->now() + RETRY_DELAYS[attempt - 1];
      const auto next = state.scheduler.next_fire_of(job);
      // Equality counts as too late: a failure at 08:05 with a 5-minute delay is not retried if
      // the next fire is at 08:10.
      if (next && at >= *next) {
        state.hooks.logmsg(job_line(record.job, "ไม่ลองใหม่: ถึงเวลารอบถัดไปก่อน"));
      } else {
        std::weak_ptr<State> weak = state_;
        state.scheduler.add_once(at, [weak, job, record, attempt] {
          if (auto self = weak.lock())
            self->hooks.to_ui([weak, job, record, attempt] {
              if (auto again = weak.lock()) again->retry_due(job, record, attempt, again);
            });
        });
        // No alert while a try is pending; its own end decides.
        return;
      }
    }
  }
  state.alert(settings, record, state_);
}

void RunFollowUp::fire_missed(const RunRecord& record) {
  state_->alert(state_->hooks.settings(), record, state_);
}

std::string retry_line(std::string_view name, int attempt, std::optional<Clock::time_point> fire,
                       const ScheduleZone& zone) {
  std::string text = "ลองใหม่ครั้งที่ " + tries_text(attempt);
  if (fire) text += " (รอบ " + clock_text(*fire, zone) + ")";
  return job_line(name, text);
}

std::string alert_text(const std::vector<RunRecord>& failures, const ScheduleZone& zone) {
  std::string text = "⚠️ Varnock: รายงานไม่สำเร็จ";
  for (const RunRecord& record : failures) {
    text += "\n• " + record.job;
    if (record.fire_time) text += " รอบ " + clock_text(*record.fire_time, zone);
    // A record without a failure text shows its log line instead.
    text += ": " + (record.failure.empty() ? std::string(record.line) : record.failure);
  }
  return text;
}

}  // namespace varnock::jobs
