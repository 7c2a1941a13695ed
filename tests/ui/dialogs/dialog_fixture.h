// A real Tk interpreter with the login window's document and stand-ins for the shell's services,
// and the few gestures the tests make the way a user would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/document.h"
#include "tests/support/keypad_enter.h"
#include "tests/support/tk_harness.h"
#include "ui/dialogs/login_dialog.h"

namespace varnock::test {

class DialogTest : public ::testing::Test {
 protected:
  using Json = config::Json;

  DialogTest() : in(tk.interp()) {}

  // The services, with autostart kept in `registered` and failing with `startup_failure`.
  ui::LoginServices services() {
    ui::LoginServices s;
    s.set_window_icon = [this](const std::string& window) { icon_windows.push_back(window); };
    s.logo_files = logo_files;
    s.notices = notices;
    s.is_startup_enabled = [this] { return registered; };
    s.enable_startup = [this] {
      autostart_calls.push_back("enable");
      if (!startup_failure.empty()) throw std::runtime_error(startup_failure);
      registered = true;
    };
    s.disable_startup = [this] {
      autostart_calls.push_back("disable");
      if (!startup_failure.empty()) throw std::runtime_error(startup_failure);
      registered = false;
    };
    return s;
  }

  ui::LoginDialog& open_login() {
    login = std::make_unique<ui::LoginDialog>(
        in, ".", cfg, [this] { ++successes; }, services());
    tk.update();
    return *login;
  }

  void type(const std::string& entry, std::string_view text) {
    in.call(entry, "delete", 0, "end");
    in.call(entry, "insert", 0, text);
  }
  std::string text_of(const std::string& entry) { return in.call(entry, "get"); }

  // A key pressed while `widget` has the focus. Nothing is processed between taking the focus and
  // the key, so another test's window on the shared display cannot take the focus in between.
  void press(const std::string& widget, std::string_view sequence) {
    in.call("focus", "-force", widget);
    in.call("event", "generate", widget, sequence);
    tk.update();
  }
  void press_keypad_enter(const std::string& widget) {
    in.call("focus", "-force", widget);
    send_keypad_enter(in, widget);
    tk.update();
  }
  void press_settings_chord(const std::string& widget) {
    press(widget, "<Control-Shift-KeyPress-B>");
  }

  void invoke(const std::string& button) {
    in.call(button, "invoke");
    tk.update();
  }
  bool exists(const std::string& window) { return in.call("winfo", "exists", window) == "1"; }
  bool shown(const std::string& widget) { return !in.call("winfo", "manager", widget).empty(); }

  const std::vector<RecordedMessageBox>& boxes() { return tk.message_boxes().calls(); }

  TkHarness tk;
  ui::tk::Interp& in;
  config::Document cfg{Json::parse(R"({"users": [{"username": "tg", "password": "secret"}]})")};
  std::vector<std::filesystem::path> logo_files;
  std::vector<std::string> notices;
  std::vector<std::string> icon_windows;
  bool registered = false;
  std::string startup_failure;
  std::vector<std::string> autostart_calls;
  int successes = 0;
  std::unique_ptr<ui::LoginDialog> login;
};

}  // namespace varnock::test
