#include "ui/editors/editor_actions.h"

#include <exception>
#include <string>

#include "ui/main_window/messages.h"
#include "ui/main_window/varnock_app.h"
#include "ui/tk/message_box.h"

namespace varnock::ui {
namespace {

// The dialog wears the root window's icon: the photo reaches every window by itself (start-up
// gives it as the default), the bitmap (Windows' .ico) is copied here.
WindowIconFn icon_like_root(tk::Interp& interp) {
  return [&interp](const std::string& window) {
    try {
      const std::string bitmap = interp.call("wm", "iconbitmap", ".");
      if (!bitmap.empty()) interp.call("wm", "iconbitmap", window, bitmap);
    } catch (const std::exception&) {  // cosmetic
    }
  };
}

}  // namespace

std::unique_ptr<JobEditor> open_add_job_dialog(VarnockApp& app) {
  return std::make_unique<JobEditor>(
      app.root, ".", std::nullopt,
      [&app](config::Json record) { app._on_job_added(std::move(record)); }, app._default_unit(),
      &app.cfg);
}

std::unique_ptr<JobEditor> open_edit_job_dialog(VarnockApp& app) {
  const std::optional<std::size_t> position = app._get_selected_index();
  if (!position || *position >= app.cfg.jobs().size()) {
    tk::show_info(app.root, EDIT_TITLE, SELECT_JOB_FIRST_TEXT);
    return nullptr;
  }
  // A copy: nothing typed reaches the stored record before the editor hands its record over.
  config::Json copy = *app.cfg.jobs()[*position];
  return std::make_unique<JobEditor>(
      app.root, ".", std::move(copy),
      [&app, at = *position](config::Json record) { app._on_job_edited(at, std::move(record)); },
      app._default_unit(), &app.cfg);
}

std::unique_ptr<TelegramSettingsDialog> open_global_settings(VarnockApp& app) {
  return std::make_unique<TelegramSettingsDialog>(
      app.root, ".", app.cfg,
      [&app](config::Json target) { app._on_telegram_target_saved(std::move(target)); },
      icon_like_root(app.root));
}

}  // namespace varnock::ui
