// What follows a run's end, on the UI thread: a second try of a scheduled run that failed for a
// cause that can clear before any of it was delivered, and an alert when a scheduled report
// finally failed or its fire time was missed.
//
// Second tries go 1, 2, 5 and 10 minutes after the failure before them, through the scheduler's
// one-off actions and the host's run queue; never after a chunk was delivered, never at or past
// the job's next fire time, never for a job switched off, edited or deleted meanwhile. Alerts go
// to the alert target: what fails within ALERT_GATHER goes as one message, at most one per job
// within ALERT_THROTTLE; a failed alert is logged and not tried again.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/document.h"
#include "jobs/run_record.h"
#include "jobs/schedule_zone.h"
#include "jobs/scheduler.h"

namespace varnock::jobs {

inline constexpr std::array<std::chrono::minutes, 4> RETRY_DELAYS = {
    std::chrono::minutes(1), std::chrono::minutes(2), std::chrono::minutes(5),
    std::chrono::minutes(10)};
inline constexpr std::chrono::hours ALERT_THROTTLE{1};
inline constexpr std::chrono::minutes ALERT_GATHER{1};

// Where alerts go, resolved: a token and a chat id, and the route every delivery takes.
struct AlertRoute {
  std::string bot_token;
  std::string chat_id;
  std::string api_url;
  std::string proxy_setting;
};

// The document's say, read on the UI thread when needed.
struct FollowUpSettings {
  bool retry_failed_runs = false;
  std::optional<AlertRoute> alert;
};

class RunFollowUp {
 public:
  struct Hooks {
    std::function<FollowUpSettings()> settings;
    // Whether `job` is still a record of the document (the same object) and switched on.
    std::function<bool(const config::JobRecord&)> still_scheduled;
    std::function<void(const config::JobRecord&, RunStart)> start_run;
    std::function<void(std::string)> logmsg;
    // Hands work to the UI thread (the scheduler's one-off actions fire on its thread).
    std::function<void(std::function<void()>)> to_ui;
    // Runs work on a worker thread (the host's run queue): alerts never hold up the UI thread.
    std::function<void(std::function<void()>)> submit;
  };

  RunFollowUp(Scheduler& scheduler, std::shared_ptr<Clock> clock, Hooks hooks);
  RunFollowUp(const RunFollowUp&) = delete;
  RunFollowUp& operator=(const RunFollowUp&) = delete;

  // A run of `job` ended as `record` says.
  void run_ended(const config::JobRecord& job, const RunRecord& record);
  // A fire time passed while the computer was off or asleep (a record with outcome "missed").
  void fire_missed(const RunRecord& record);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// "[{name}] ลองใหม่ครั้งที่ {k}/4 (รอบ {HH:MM})": said as a second try starts.
std::string retry_line(std::string_view name, int attempt, std::optional<Clock::time_point> fire,
                       const ScheduleZone& zone);

// The alert's text: a heading, then one line per failure: "• {name} รอบ {HH:MM}: {failure}".
std::string alert_text(const std::vector<RunRecord>& failures, const ScheduleZone& zone);

}  // namespace varnock::jobs
