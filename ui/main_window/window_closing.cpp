// Closing the main window: at once when nothing is being sent; otherwise the operator chooses
// between waiting for the reports under way, stopping them (each recorded as cut short), or
// keeping the window.
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "ui/main_window/messages.h"
#include "ui/main_window/varnock_app.h"
#include "ui/main_window/window_run_host.h"
#include "ui/tk/message_box.h"

namespace varnock::ui {
namespace {

// How often a wait for runs looks whether they have ended.
constexpr int CLOSE_CHECK_MS = 200;

std::string close_question(std::size_t sending, std::chrono::milliseconds limit) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(limit).count();
  return std::string(CLOSE_SENDING_TEXT) + std::to_string(sending) +
         std::string(CLOSE_WAIT_CHOICE_TEXT) + std::to_string(minutes > 0 ? minutes : 1) +
         std::string(CLOSE_OTHER_CHOICES_TEXT);
}

}  // namespace

void VarnockApp::on_close_request() {
  if (closing_question_open_) return;  // a second click while the question is up
  const std::size_t sending = run_host_->running_jobs().size();
  if (sending == 0) {
    _close_now();
    return;
  }
  std::string answer;
  closing_question_open_ = true;
  try {
    answer = tk::message_box(root, {"yesnocancel", "question", std::string(CLOSE_TITLE),
                                    close_question(sending, close_wait_limit), "."});
  } catch (const std::exception&) {
    // No box could be shown: waiting loses nothing and still ends the program within the bound.
    answer = "yes";
  }
  closing_question_open_ = false;
  if (answer == "yes") {
    _wait_for_runs_then_close();
  } else if (answer == "no") {
    _stop_runs_and_close();
  } else if (!close_timer_.empty()) {
    // Asked again while waiting, and told to keep the window: the wait ends, the program stays.
    root.after_cancel(close_timer_);
    close_timer_.clear();
    logmsg(std::string(CLOSE_WAIT_CANCELLED_TEXT));
  }
}

void VarnockApp::close_for_setup() {
  logmsg(std::string(CLOSE_FOR_SETUP_TEXT));
  _wait_for_runs_then_close();
}

void VarnockApp::_wait_for_runs_then_close() {
  if (!close_timer_.empty()) return;  // already waiting: the first deadline holds
  const std::size_t sending = run_host_->running_jobs().size();
  if (sending > 0) {
    logmsg(std::string(CLOSE_WAITING_TEXT) + std::to_string(sending) +
           std::string(CLOSE_WAITING_END_TEXT));
  }
  close_deadline_ = std::chrono::steady_clock::now() + close_wait_limit;
  _check_runs_before_close();
}

void VarnockApp::_check_runs_before_close() {
  close_timer_.clear();
  // The question, asked again meanwhile, decides; the look comes back after it.
  if (!closing_question_open_) {
    if (run_host_->running_jobs().size() == 0) {
      _close_now();
      return;
    }
    if (std::chrono::steady_clock::now() >= close_deadline_) {
      logmsg(std::string(CLOSE_WAIT_OVER_TEXT));
      _stop_runs_and_close();
      return;
    }
  }
  close_timer_ = root.after(CLOSE_CHECK_MS, [link = link_] {
    if (link->app != nullptr) link->app->_check_runs_before_close();
  });
}

void VarnockApp::_stop_runs_and_close() {
  if (!close_timer_.empty()) {
    root.after_cancel(close_timer_);
    close_timer_.clear();
  }
  _record_runs_cut_short();
  _close_now();
}

void VarnockApp::_record_runs_cut_short() {
  // Runs still waiting for their snapshot have sent nothing: the window's end abandons them.
  for (jobs::RunRecord& record :
       run_host_->running_jobs().cut_short(std::chrono::system_clock::now())) {
    logmsg(record.line);
    _on_run_ended(std::move(record));
  }
}

void VarnockApp::_close_now() {
  // As the window manager's default: the event loop ends with the root window, and start-up
  // writes what it holds (the log file, a fallen-back configuration) before the program ends.
  root.call("destroy", ".");
}

}  // namespace varnock::ui
