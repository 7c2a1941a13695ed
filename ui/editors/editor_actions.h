// The main window's add, edit and Telegram settings buttons: each opens its dialog over the
// root window with the window's own document and hands the dialog's result back to the window.
#pragma once

#include <memory>

#include "ui/editors/job_editor.h"
#include "ui/editors/telegram_settings_dialog.h"

namespace varnock::ui {

class VarnockApp;

// The job editor for a new job, preset with the default unit; its record is appended to "jobs",
// saved, shown and scheduled by the window.
std::unique_ptr<JobEditor> open_add_job_dialog(VarnockApp& app);

// The job editor on a copy of the selected record, which its record replaces as a whole. With no
// row selected: the information box "กรุณาเลือกงานก่อน" and nullptr.
std::unique_ptr<JobEditor> open_edit_job_dialog(VarnockApp& app);

// The units dialog on the window's document; "เลือกทั้งหมด" hands the default delivery target to
// the window, which stores and saves it, logs and refills the job table.
std::unique_ptr<TelegramSettingsDialog> open_global_settings(VarnockApp& app);

}  // namespace varnock::ui
