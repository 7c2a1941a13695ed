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
#include "shell/activity_log.h"
#include "shell/app_user_model_id.h"
#include "shell/autostart.h"
#include "shell/log_mirror.h"
#include "shell/logo_assets.h"
#include "shell/program_fonts.h"
#include "shell/resources.h"
#include "shell/run_history_file.h"
#include "shell/scaled_icons.h"
#include "shell/session_end.h"
#include "shell/single_instance.h"
#include "shell/site_secrets_start.h"
#include "shell/window_icon.h"
#include "ui/dialogs/thai_catalogue.h"
#include "ui/main_window/messages.h"
#include "ui/tk/message_box.h"
#include "ui/widgets/bring_to_front.h"
#include "ui/widgets/screen_length.h"
#include "ui/widgets/system_dpi.h"
#include "ui/widgets/system_notices.h"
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

[[noreturn]] void end_process(int code,
                              std::chrono::milliseconds flush_limit = std::chrono::seconds(3)) {
  // Job runs may still be under way on their own threads: the process ends here without running
  // static destructors that such a thread could still reach.
  flush_file_logger(flush_limit);
  std::fflush(nullptr);
  std::_Exit(code);
}

// What the start has to say goes to the log file: no log pane exists yet.
void log_to_file(LogLevel level, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  try {
    FileLogger& logger = init_file_logger();
    for (const std::string& line : lines) logger.log(level, line);
  } catch (const LogFileError&) {  // without a log file the lines have nowhere to go
  }
}

// How often the first program looks for requests: a later start's to come to the front, a
// setup's to end.
constexpr int REQUEST_POLL_MS = 250;

// A setup asks the program to end. After login the main window waits for its sends as its close
// button's "wait" does; before, nothing is under way. Start-up then writes what is held and ends.
void close_for_setup(ui::tk::Interp& interp, Session& session) {
  if (session.app) {
    session.app->close_for_setup();
    return;
  }
  log_to_file(LogLevel::info, {std::string(ui::CLOSE_FOR_SETUP_TEXT)});
  interp.call("destroy", ".");
}

void watch_requests(ui::tk::Interp& interp, SingleInstance& instance, Session& session) {
  if (instance.take_front_request()) {
    try {
      ui::bring_to_front(interp);
    } catch (const std::exception&) {  // cosmetic: the windows stay where they are
    }
  }
  if (instance.take_close_request()) {
    try {
      close_for_setup(interp, session);
    } catch (const std::exception&) {  // the setup waits, then says the program still runs
    }
  }
  interp.after(REQUEST_POLL_MS,
               [&interp, &instance, &session] { watch_requests(interp, instance, session); });
}

// Until the main window takes the start-up document over, writes it every few seconds to the file
// it is ahead of, without waiting for a busy file. It looks again after a success too: a later
// save from the settings window may fall back in its turn.
void rewrite_when_behind(ui::tk::Interp& interp, Session& session) {
  session.rewrite_timer.clear();
  if (session.app) return;
  const std::optional<std::filesystem::path> behind = session.cfg.file_notes().behind_file;
  if (behind && config::_safe_write_json(*behind, session.cfg, config::BusyFile::give_up).ok) {
    log_to_file(LogLevel::info, {"บันทึกการตั้งค่าลง " + config::file_io::path_text(*behind) +
                                 " ได้แล้ว: ไฟล์หลักมีการตั้งค่าล่าสุดอีกครั้ง"});
  }
  session.rewrite_timer = interp.after(
      config::REWRITE_INTERVAL_MS, [&interp, &session] { rewrite_when_behind(interp, session); });
}

// The program that holds the configuration runs where it cannot be brought to the front from
// here: without a word, the user would see nothing happen.
void tell_of_holder_elsewhere(const std::filesystem::path& config_dir) {
  try {
    register_program_fonts(resource_path("fonts"));
    ui::tk::Interp interp("varnock");
    prepare_root(interp);
    interp.call("wm", "withdraw", ".");
    ui::tk::show_info(interp, "Varnock เปิดอยู่แล้ว",
                      "Varnock ที่ใช้การตั้งค่าใน " + config::file_io::path_text(config_dir) +
                          " เปิดอยู่แล้วบนเครื่องอื่น หรือโดยผู้ใช้อื่น:\nเปิดได้ทีละโปรแกรมต่อการตั้งค่าหนึ่งชุด "
                          "เพื่อไม่ให้รายงานถูกส่งซ้ำ ให้ปิดโปรแกรมนั้นก่อนแล้วเปิดที่นี่ใหม่");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Varnock is already running on this configuration elsewhere: %s\n",
                 failure.what());
  }
}

// The job table's "ล่าสุด" column from the history, then every run's record into it.
void start_run_history(ui::VarnockApp& app, Session& session) {
  const std::filesystem::path folder = _get_logs_dir();
  app._restore_last_runs(read_run_history_files(folder));
  session.history =
      open_run_history(folder, [&app](const std::string& notice) { app.logmsg(notice); });
  if (!session.history) return;
  app.history_writer = [history = session.history.get()](const jobs::RunRecord& record) {
    write_run_history(*history, record);
  };
}

config::Document& held_document(Session& session) {
  return session.app ? session.app->cfg : session.cfg;
}

// Windows ends the session: the document and the log lines are written, the log says why the
// program ended, and the process ends before Windows ends it.
ui::SystemNoticeHandlers session_end_handlers(Session& session) {
  ui::SystemNoticeHandlers handlers;
  handlers.session_may_end = [&session] { write_what_is_held(held_document(session)); };
  handlers.session_ends = [&session](ui::SessionEnd why) {
    if (session.app) session.app->_record_runs_cut_short();
    close_for_session_end(why, held_document(session), [&session](const std::string& line) {
      if (session.app) {
        session.app->logmsg(line);
      } else {
        log_to_file(LogLevel::info, {line});
      }
    });
    if (session.history) session.history->flush(std::chrono::milliseconds(500));
    // The log was flushed just now, within the session's own bound.
    end_process(EXIT_SUCCESS, std::chrono::milliseconds(0));
  };
  return handlers;
}

}  // namespace

void prepare_root(ui::tk::Interp& interp) {
  set_app_user_model_id();
  // Before the icons are picked and the fonts sized: both follow the desktop's DPI.
  ui::follow_system_dpi(interp);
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
  // The logo drawn for the screen's scaling, else the nearest one there is.
  for (const ScaledIcon& icon : icons_nearest(ui::ScreenLength(interp).factor())) {
    services.logo_files.push_back(get_logo_dir() / icon.logo);
    services.logo_files.push_back(resource_path("assets", icon.logo));
  }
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
  log_to_file(LogLevel::error, report.warnings);
  // No event has been processed yet, so the root window never shows before login.
  interp.call("wm", "withdraw", ".");
  ui::LoginServices services = login_services(interp);
  services.notices = session.start_warnings;
  session.login = std::make_unique<ui::LoginDialog>(
      interp, ".", session.cfg, [&interp, &session] { launch_main(interp, session); },
      std::move(services));
  // The login and settings windows save this document; a save that fell back is retried from
  // here until login.
  rewrite_when_behind(interp, session);
}

void launch_main(ui::tk::Interp& interp, Session& session) {
  if (!session.rewrite_timer.empty()) {
    interp.after_cancel(session.rewrite_timer);
    session.rewrite_timer.clear();
  }
  // A save from the login or settings window that found config.json held by another program gets
  // one more try, waiting for the file a moment. When even that fails, the main window runs with
  // this document instead of the older config.json, and goes on writing it.
  std::optional<std::filesystem::path> behind = session.cfg.file_notes().behind_file;
  if (behind && config::_safe_write_json(*behind, session.cfg).ok) behind.reset();
  std::optional<config::Document> ahead;
  if (behind) ahead = session.cfg.deep_copy();
  try {
    interp.call("wm", "deiconify", ".");
    // Mirrored from the first line on: the schedule lines of the build reach the file too.
    session.app = std::make_unique<ui::VarnockApp>(interp, std::move(ahead), mirror_into_file_log);
    session.app->fonts_folder = program_fonts_dir();
    for (const std::string& warning : session.start_warnings) session.app->logmsg(warning);
    start_run_history(*session.app, session);
    if (behind) {
      session.app->logmsg("คำเตือน: การตั้งค่าที่บันทึกก่อนเข้าสู่ระบบยังเขียนลง " +
                          config::file_io::path_text(*behind) + " ไม่ได้ และอยู่ในไฟล์สำรอง " +
                          config::file_io::path_text(config::fallback_config_path()) +
                          ": โปรแกรมใช้การตั้งค่านี้ และจะเขียนลงไฟล์หลักเองเมื่อไฟล์ว่าง");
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

void write_pending_config(Session& session) {
  config::Document& document = held_document(session);
  if (const std::optional<std::filesystem::path> behind = document.file_notes().behind_file)
    config::_safe_write_json(*behind, document);
}

int run_application() {
  // Fixed before anything else; working it out creates the application folder.
  const std::filesystem::path config_dir = config::CONFIG_PATH().parent_path();
  // A second program on the same configuration would send every report twice.
  InstanceClaim claim = SingleInstance::claim(config_dir);
  if (!claim.instance) {
    if (claim.holder_elsewhere) tell_of_holder_elsewhere(config_dir);
    return EXIT_SUCCESS;
  }
  SingleInstance& instance = *claim.instance;
  log_to_file(LogLevel::error, instance.warnings());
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
  session.start_warnings = instance.warnings();
  watch_requests(*interp, instance, session);
  prepare_root(*interp);
  try {
    // No event has been processed yet: the root window never shows behind the prompts.
    interp->call("wm", "withdraw", ".");
    std::vector<std::string> secret_notes;
    const bool ready = prepare_site_secrets(*interp, secret_notes);
    log_to_file(LogLevel::info, secret_notes);
    if (!ready) end_process(EXIT_SUCCESS);
    open_login(*interp, session);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Varnock cannot open its login window: %s\n", failure.what());
    return EXIT_FAILURE;
  }
  // On the root toplevel, whose frame the icon made: it hears the session's end before login too.
  const ui::SystemNotices session_notices(*interp, ".", session_end_handlers(session));
  interp->run();
  write_pending_config(session);
  if (session.history) session.history->flush(std::chrono::seconds(2));
  end_process(EXIT_SUCCESS);
}

}  // namespace varnock::shell
