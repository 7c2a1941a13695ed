// What follows the end of a run in the window: the history, second tries and alerts.
#include "ui/main_window/varnock_app.h"

namespace varnock::ui {

void VarnockApp::_on_run_ended(jobs::RunRecord record) {
  (void)record;
}

}  // namespace varnock::ui
