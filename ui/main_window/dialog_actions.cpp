// The buttons that open the job editor and the Telegram units dialog. The dialogs receive the root
// window, the document `cfg` and, as their result callback, _on_job_added, _on_job_edited or
// _on_telegram_target_saved.
#include "ui/main_window/messages.h"
#include "ui/main_window/varnock_app.h"
#include "ui/tk/message_box.h"

namespace varnock::ui {

void VarnockApp::add_job_dialog() {}

void VarnockApp::edit_selected_job() {
  if (!_get_selected_index()) {
    tk::show_info(root, EDIT_TITLE, SELECT_JOB_FIRST_TEXT);
    return;
  }
}

void VarnockApp::edit_global_settings() {}

}  // namespace varnock::ui
