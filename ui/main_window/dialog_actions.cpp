// The buttons that open the job editor and the Telegram units dialog. The dialogs receive the root
// window, the document `cfg` and, as their result callback, _on_job_added, _on_job_edited or
// _on_telegram_target_saved.
#include "ui/editors/editor_actions.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::ui {

void VarnockApp::add_job_dialog() {
  dialog = open_add_job_dialog(*this);
}

void VarnockApp::edit_selected_job() {
  // With no row selected nothing opens, and the dialog before stays as it is.
  if (auto editor = open_edit_job_dialog(*this)) dialog = std::move(editor);
}

void VarnockApp::edit_global_settings() {
  dialog = open_global_settings(*this);
}

}  // namespace varnock::ui
