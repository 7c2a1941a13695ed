#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

#include "config/config_file.h"
#include "config/file_io.h"
#include "config/paths.h"
#include "connectors/global_init.h"
#include "jobs/xlsx/workbook_file.h"
#include "shell/app_user_model_id.h"
#include "shell/autostart.h"
#include "shell/log_mirror.h"
#include "shell/logo_assets.h"
#include "shell/program_fonts.h"
#include "shell/resources.h"
#include "shell/single_instance.h"
#include "shell/window_icon.h"
#include "ui/dialogs/thai_catalogue.h"
#include "ui/tk/message_box.h"
#include "ui/widgets/bring_to_front.h"
#include "ui/widgets/thai_font.h"

namespace varnock::shell {

namespace {

struct StartupFont {
  std::string_view name;
  int size;
  std::string_view weight;  // empty: left as it is
};

// The login window and the settings dialog are drawn with these; the main window sets its own.
constexpr StartupFont STARTUP_FONTS[] = {
    {"TkDefaultFont", 10, ""},
    {"TkTextFont", 10, ""},
    {"TkHeadingFont", 11, "bold"},
};

void apply_startup_fonts(ui::tk::Interp& interp) {
  // One guard for all three: the first failure skips the rest.
  try {
    const std::string family = ui::thai_font_family(interp);
    for (const StartupFont& font : STARTUP_FONTS) {
      if (font.weight.empty()) {
        interp.call("font", "configure", font.name, "-family", family, "-size", font.size);
      } else {
        interp.call("font", "configure", font.name, "-family", family, "-size", font.size,
                    "-weight", font.weight);
      }
    }
  } catch (const std::exception&) {
  }
}

[[noreturn]] void end_process(int code) {
  // Job runs may still be under way on their own threads: the process ends here without running
  // static destructors that such a thread could still reach.
  flush_file_logger(std::chrono::seconds(3));
  std::fflush(nullptr);
  std::_Exit(code);
}

// How often the first program looks for a later start's request to come to the front.
constexpr int FRONT_REQUEST_POLL_MS = 250;

void watch_front_requests(ui::tk::Interp& interp, SingleInstance& instance) {
  if (instance.take_front_request()) {
    try {
      ui::bring_to_front(interp);
    } catch (const std::exception&) {  // cosmetic: the windows stay where they are
    }
  }
  interp.after(FRONT_REQUEST_POLL_MS,
               [&interp, &instance] { watch_front_requests(interp, instance); });
}

// What the loader had to say goes to the log file: no log pane exists yet.
void log_load_warnings(const config::LoadReport& report) {
  if (report.warnings.empty()) return;
  try {
    FileLogger& logger = init_file_logger();
    for (const std::string& warning : report.warnings) logger.log(LogLevel::error, warning);
  } catch (const LogFileError&) {  // without a log file the warnings have nowhere to go
  }
}

}  // namespace

void prepare_root(ui::tk::Interp& interp) {
  set_app_user_model_id();
  set_window_icon(interp, ".");
  ensure_logo_assets();
  apply_startup_fonts(interp);
  try {
    ui::install_thai_message_catalogue(interp);
  } catch (const std::exception&) {  // the boxes keep Tk's English button texts
  }
}

ui::LoginServices login_services(ui::tk::Interp& interp) {
  ui::LoginServices services;
  services.set_window_icon = [&interp](const std::string& window) {
    set_window_icon(interp, window);
  };
  services.logo_files = {get_logo_dir() / "app-256.png", resource_path("assets", "app-256.png")};
  services.is_startup_enabled = [] { return is_startup_enabled(); };
  services.enable_startup = [] { enable_startup(); };
  services.disable_startup = [] { disable_startup(); };
  return services;
}

void open_login(ui::tk::Interp& interp, Session& session) {
  // Workbooks that a killed program left behind; a run under way elsewhere keeps its own.
  jobs::remove_stale_workbook_files(config::CONFIG_PATH().parent_path());
  config::LoadReport report;
  session.cfg = config::load_config(&report);
  log_load_warnings(report);
  // No event has been processed yet, so the root window never shows before login.
  interp.call("wm", "withdraw", ".");
  session.login = std::make_unique<ui::LoginDialog>(
      interp, ".", session.cfg, [&interp, &session] { launch_main(interp, session); },
      login_services(interp));
}

void launch_main(ui::tk::Interp& interp, Session& session) {
  // The main window reads config.json afresh: a save from the login or settings window that found
  // the file held by another program must reach it first.
  std::optional<std::filesystem::path> behind = session.cfg.file_notes().behind_file;
  if (behind && config::_safe_write_json(*behind, session.cfg).ok) behind.reset();
  try {
    interp.call("wm", "deiconify", ".");
    // Mirrored from the first line on: the schedule lines of the build reach the file too.
    session.app = std::make_unique<ui::VarnockApp>(interp, mirror_into_file_log);
    if (behind) {
      session.app->logmsg("คำเตือน: การตั้งค่าที่บันทึกก่อนเข้าสู่ระบบยังเขียนลง " +
                          config::file_io::path_text(*behind) + " ไม่ได้ และอยู่ในไฟล์สำรอง " +
                          config::file_io::path_text(config::fallback_config_path()) +
                          " เท่านั้น: บันทึกการตั้งค่าอีกครั้งเมื่อไฟล์ว่าง");
    }
  } catch (const std::exception& failure) {
    // Without its main window the program has nothing left to show: say why and end.
    try {
      ui::tk::show_error(interp, "Varnock", std::string("เปิดหน้าต่างหลักไม่สำเร็จ:\n") + failure.what());
      interp.call("destroy", ".");
    } catch (const std::exception&) {
    }
    return;
  }
}

int run_application() {
  // Fixed before anything else; working it out creates the application folder.
  config::CONFIG_PATH();
  // A second program on the same configuration would send every report twice.
  const std::unique_ptr<SingleInstance> instance =
      SingleInstance::claim(config::CONFIG_PATH().parent_path());
  if (!instance) return EXIT_SUCCESS;
  try {
    connectors::global_init();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Varnock cannot start: %s\n", failure.what());
    return EXIT_FAILURE;
  }
  // Before Tk opens any font, so that the named fonts find the program's own face.
  register_program_fonts(resource_path("fonts"));
  std::unique_ptr<ui::tk::Interp> interp;
  try {
    interp = std::make_unique<ui::tk::Interp>("varnock");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Varnock cannot open its windows: %s\n", failure.what());
    return EXIT_FAILURE;
  }
  Session session;
  watch_front_requests(*interp, *instance);
  prepare_root(*interp);
  try {
    open_login(*interp, session);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Varnock cannot open its login window: %s\n", failure.what());
    return EXIT_FAILURE;
  }
  interp->run();
  end_process(EXIT_SUCCESS);
}

}  // namespace varnock::shell
