// The program's entry sequence: the toolkit, the icon assets, the configuration, the login
// window, and after login the main window with its file log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/document.h"
#include "shell/file_logger.h"
#include "ui/dialogs/login_dialog.h"
#include "ui/main_window/varnock_app.h"
#include "ui/tk/interp.h"

namespace varnock::shell {

// What one run keeps for the whole event loop. It does not move: the login window holds the
// start-up document by reference.
struct Session {
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  config::Document cfg;  // the start-up document, shared by the login and settings windows
  // Thai lines shown in the login window and the main window's log: the locks that could not be
  // taken.
  std::vector<std::string> start_warnings;
  std::unique_ptr<ui::LoginDialog> login;
  std::unique_ptr<ui::VarnockApp> app;  // present after a successful login
  std::string rewrite_timer;            // the retry of a fallen-back document before login
  std::unique_ptr<FileLogger> history;  // runs.jsonl, once the main window is up
};

// The cosmetic steps on the new root window: the Windows application identifier, the icons, the
// asset copies into the logo folder, the named fonts and the Thai texts of Tk's dialogs. Each
// failure is ignored.
void prepare_root(ui::tk::Interp& interp);

// Loads the start-up document, hides the root window and puts up the login window, whose success
// runs launch_main. Until then a document that a save had to put in the fallback file is written
// to config.json again every few seconds.
void open_login(ui::tk::Interp& interp, Session& session);

// After a successful login: shows the root window and builds the main window into it, its log
// mirrored into the file log from its first line (a file log that cannot start is ignored). The
// main window reads config.json afresh, unless the start-up document is still ahead of it: then
// the main window runs with that document and goes on writing it.
void launch_main(ui::tk::Interp& interp, Session& session);

// At the end of a run: one more try, waiting for a busy file, to write the document that is still
// ahead of config.json (the main window's, or before login the start-up document).
void write_pending_config(Session& session);

// What the login window uses of the shell: icons, the logo's places, autostart.
ui::LoginServices login_services(ui::tk::Interp& interp);

// The whole run; returns only when start-up failed, with the exit code. A run that reached the
// event loop ends the process when the loop returns, without waiting for job runs in flight.
int run_application();

}  // namespace varnock::shell
