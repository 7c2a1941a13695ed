// Settings that could not reach config.json before login, because another program held the file
// (an antivirus or backup tool on Windows; on Linux the file made immutable, which stops even
// root): they are written while the login window waits, and the main window runs with them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "config/config_file.h"
#include "config/install_settings.h"
#include "config/paths.h"
#include "shell/startup.h"
#include "tests/support/tk_harness.h"
#include "tests/ui/dialogs/fresh_profile.h"
#include "ui/dialogs/password_prompt.h"

#ifdef _WIN32
#include "tests/support/file_holder_win.h"
#else
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#endif

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef _WIN32
using ConfigHold = test::FileHolder;
#else
// The file cannot be replaced until the hold ends.
class ConfigHold {
 public:
  ConfigHold(const fs::path& path, std::chrono::milliseconds how_long) : path_(path) {
    if (std::system(("chattr +i '" + path_.string() + "'").c_str()) != 0)
      throw std::runtime_error("chattr +i failed on " + path_.string());
    lift_ = std::thread([this, how_long] {
      std::this_thread::sleep_for(how_long);
      released_ = std::system(("chattr -i '" + path_.string() + "'").c_str()) == 0;
    });
  }
  ConfigHold(const ConfigHold&) = delete;
  ConfigHold& operator=(const ConfigHold&) = delete;
  ~ConfigHold() { lift_.join(); }
  bool released() const { return released_; }

 private:
  fs::path path_;
  std::atomic<bool> released_{false};
  std::thread lift_;
};
#endif

constexpr auto HOLD = 10s;
// Longer than the hold: the retry comes every few seconds after it ends.
constexpr auto WAIT_FOR_RETRY = 25s;

nlohmann::json stored(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return nlohmann::json::parse(in, nullptr, false);
}

std::string stored_host(const fs::path& path) {
  const nlohmann::json file = stored(path);
  if (!file.is_object() || !file.contains("db") || !file["db"].contains("host")) return {};
  return file["db"]["host"].get<std::string>();
}

class PendingSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(config::CONFIG_PATH(), app_dir_ / "config.json");
    // Written by hand: the start fills in the members it lacks and writes the file back.
    std::ofstream(config_) << R"({"db": {"host": "host-at-start"},
        "users": [{"username": "tg", "password": "pw-pending"}]})";
    in.command(ui::PASSWORD_PROMPT_COMMAND, [](const ui::tk::Args&) {
      return "ok {" + std::string(config::enc_password()) + "}";
    });
    prepare_root(in);
  }

  bool login_window_up() { return in.call("winfo", "exists", session_.login->path()) == "1"; }

  // The settings window opened from the login window, its host changed and saved.
  void save_host_from_login_window(const std::string& host) {
    ui::LoginDialog& login = *session_.login;
    if (!login.settings_visible()) login._toggle_settings();
    in.call(login.btn_settings(), "invoke");
    ASSERT_FALSE(login.settings_dialogs().empty());
    const ui::SettingsDialog& settings = *login.settings_dialogs().back();
    in.call(settings.db_host(), "delete", 0, "end");
    in.call(settings.db_host(), "insert", 0, host);
    in.call(settings.btn_save(), "invoke");
  }

  bool fell_back_at_last_save() {
    const auto& boxes = tk_.message_boxes().calls();
    return !boxes.empty() && boxes.back().message.find("ใช้ไฟล์สำรอง") != std::string::npos;
  }

  const fs::path app_dir_ = test::fresh_appdata() / "Varnock";
  const fs::path config_ = app_dir_ / "config.json";
  test::TkHarness tk_;
  ui::tk::Interp& in = tk_.interp();
  Session session_;
};

TEST_F(PendingSettings, HeldAtTheStartAndAtALoginWindowSaveTheyReachConfigJsonBeforeLogin) {
  {
    ConfigHold hold(config_, HOLD);
    open_login(in, session_);
    ASSERT_TRUE(session_.cfg.file_notes().behind_file)
        << "the start's write-back did not fall back";
    EXPECT_FALSE(stored(config_).contains("telegram"));
    EXPECT_TRUE(tk_.run_until([&] { return stored(config_).contains("telegram"); }, WAIT_FOR_RETRY))
        << "the start's document never reached config.json";
    EXPECT_TRUE(hold.released());
  }
  EXPECT_TRUE(login_window_up());
  EXPECT_FALSE(session_.cfg.file_notes().behind_file);

  {
    ConfigHold hold(config_, HOLD);
    save_host_from_login_window("host-from-login-window");
    EXPECT_TRUE(fell_back_at_last_save());
    EXPECT_EQ(stored_host(config_), "host-at-start");
    EXPECT_TRUE(tk_.run_until([&] { return stored_host(config_) == "host-from-login-window"; },
                              WAIT_FOR_RETRY))
        << "the login window's save never reached config.json";
  }
  EXPECT_TRUE(login_window_up());
}

TEST_F(PendingSettings, StillHeldAtLoginTheMainWindowRunsWithThemAndWritesThemLater) {
  open_login(in, session_);
  ASSERT_FALSE(session_.cfg.file_notes().behind_file);
  ConfigHold hold(config_, HOLD);
  save_host_from_login_window("host-saved-before-login");
  EXPECT_TRUE(fell_back_at_last_save());

  ui::LoginDialog& login = *session_.login;
  in.call(login.ent_user(), "insert", 0, "tg");
  in.call(login.ent_pass(), "insert", 0, "pw-pending");
  in.call(login.btn_login(), "invoke");
  ASSERT_TRUE(session_.app);
  EXPECT_FALSE(hold.released());
  EXPECT_EQ(stored_host(config_), "host-at-start");
  EXPECT_EQ(session_.app->cfg.root()["db"]["host"], "host-saved-before-login");
  EXPECT_TRUE(tk_.run_until([&] { return stored_host(config_) == "host-saved-before-login"; },
                            WAIT_FOR_RETRY))
      << "the main window never wrote the settings saved before login";
}

// The operator closes the login window while the file is still held: the end of the run writes the
// settings once the file is free, within the wait for a busy file.
TEST_F(PendingSettings, ClosedAtTheLoginWindowTheyAreWrittenAsTheProgramEnds) {
  open_login(in, session_);
  {
    // Longer than the save's own wait for the file, also on a slow machine.
    ConfigHold hold(config_, 5s);
    save_host_from_login_window("host-before-closing");
    EXPECT_TRUE(fell_back_at_last_save());
    session_.login->_on_close();
  }
  EXPECT_EQ(stored_host(config_), "host-at-start");
  write_pending_config(session_);
  EXPECT_EQ(stored_host(config_), "host-before-closing");
}

}  // namespace
}  // namespace varnock::shell
