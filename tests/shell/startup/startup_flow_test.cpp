// From the entry to the main window: the start-up steps in this process, and the real program
// driven through its login window the way a user would.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config_file.h"
#include "config/install_settings.h"
#include "config/paths.h"
#include "shell/logo_assets.h"
#include "shell/resources.h"
#include "shell/startup.h"
#include "tests/support/platform_look.h"
#include "tests/support/tk_harness.h"
#include "tests/ui/dialogs/fresh_profile.h"
#include "ui/dialogs/secret_prompt.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void expect_assets_copied(const fs::path& logo_dir) {
  for (const char* name : ASSET_FILES) {
    const fs::path copy = logo_dir / name;
    ASSERT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(_sha1(copy), _sha1(fs::path(VARNOCK_SOURCE_DIR) / "assets" / name)) << name;
  }
}

TEST(StartupSteps, FirstRunFromAnEmptyProfileToTheMainWindowAndItsLogFile) {
  const fs::path app_dir = test::fresh_appdata() / "Varnock";
  ASSERT_FALSE(fs::exists(app_dir));
  test::TkHarness tk;
  auto& in = tk.interp();
  ASSERT_EQ(config::CONFIG_PATH(), app_dir / "config.json");
  EXPECT_TRUE(fs::is_directory(app_dir));

  Session session;
  prepare_root(in);
  expect_assets_copied(app_dir / "logo");
  EXPECT_EQ(in.call("font", "configure", "TkDefaultFont", "-family"), test::LOOK.thai_family);
  EXPECT_EQ(in.call("font", "configure", "TkTextFont", "-size"), "10");
  EXPECT_EQ(in.call("font", "configure", "TkHeadingFont", "-size"), "11");
  EXPECT_EQ(in.call("font", "configure", "TkHeadingFont", "-weight"), "bold");
  EXPECT_EQ(in.eval("namespace eval ::tk {::msgcat::mc &Yes}"),
            test::LOOK.tk_draws_message_boxes ? "ใช่" : "&Yes");

  // A workbook a killed program left behind goes at the next start.
  const fs::path leftover = app_dir / "xlsx_0123456789abcdef.tmp";
  std::ofstream(leftover) << "PK";
  open_login(in, session);
  tk.update();
  // An enabled job: the main window logs its schedule while it is being built.
  // Into the start-up document too: the first login saves it.
  session.cfg.jobs().push_back(
      config::make_record({{"name", "รายงานเช้า"}, {"times", {"08:30"}}, {"enabled", true}}));
  ASSERT_TRUE(config::save_config(session.cfg).ok);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(app_dir / "config.json"));
  EXPECT_EQ(session.cfg.root()["users"][0]["username"], "tg");
  EXPECT_EQ(in.call("wm", "state", "."), "withdrawn");
  ui::LoginDialog& login = *session.login;
  EXPECT_EQ(in.call("wm", "state", login.path()), "normal");
  // The logo comes from the logo folder.
  ASSERT_FALSE(login._logo256().empty());
  EXPECT_EQ(in.call(login._logo256(), "cget", "-file"),
            path_text(app_dir / "logo" / "app-256.png"));
  // Autostart reads as off here, and changing it does nothing and shows nothing.
  EXPECT_FALSE(in.get_bool(login.auto_start_var()));
  in.call(login.chk_autostart(), "invoke");
  in.call(login.chk_autostart(), "invoke");
  EXPECT_TRUE(tk.message_boxes().calls().empty());

  // The initial password is known to whoever installed the program: the first login replaces it.
  const std::string initial = config::initial_password();
  in.command(ui::SECRETS_PROMPT_COMMAND,
             [](const ui::tk::Args&) { return std::string("ok {tg's own 2567} {tg's own 2567}"); });
  in.call(login.ent_user(), "insert", 0, " tg ");
  in.call(login.ent_pass(), "insert", 0, initial + " ");
  in.call("focus", "-force", login.ent_pass());
  in.call("event", "generate", login.ent_pass(), "<KeyPress-Return>");
  tk.update();

  ASSERT_NE(session.app, nullptr);
  EXPECT_EQ(session.cfg.root()["users"][0]["password"], "tg's own 2567");
  EXPECT_EQ(config::load_config().root()["users"][0]["password"], "tg's own 2567");
  EXPECT_EQ(in.call("winfo", "exists", login.path()), "0");
  EXPECT_EQ(in.call("wm", "state", "."), test::LOOK.maximised_state);
  const fs::path log_file = app_dir / "logs" / "app.log";
  // Every line of the pane reaches the file, those of the window's build included.
  EXPECT_TRUE(tk.run_until([&] {
    const std::string text = read_file(log_file);
    const auto started = text.find("[INFO] Program started");
    const auto scheduled = text.find("[INFO] ตั้งตาราง: รายงานเช้า -> 08:30 ทุกวัน");
    return started != std::string::npos && scheduled != std::string::npos && started < scheduled;
  })) << read_file(log_file);
  session.app->logmsg("mirrored line");
  EXPECT_TRUE(tk.run_until(
      [&] { return read_file(log_file).find("[INFO] mirrored line") != std::string::npos; }));
}

// Under Wine the whole-program test starts varnock.exe the way a user does (scripts/test-windows).
#ifndef _WIN32
extern "C" char** environ;

bool wait_for(const std::function<bool()>& done, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Runs a shell command line of the test's own making; `input` goes to its standard input.
int run(const std::string& command, const std::string& input = {}) {
  FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) return -1;
  if (!input.empty()) std::fwrite(input.data(), 1, input.size(), pipe);
  return pclose(pipe);
}

// An Xvfb display of the test's own: key events typed into the focused window must not land in
// another GUI test's window on the shared display.
class PrivateDisplay {
 public:
  PrivateDisplay() : dir_(test::fresh_appdata() / "xvfb") {
    if (run(script_ + " start " + dir_.string() + " >/dev/null") != 0) return;
    std::ifstream(dir_ / "display") >> name_;
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() { run(script_ + " stop " + dir_.string()); }
  const std::string& name() const { return name_; }

 private:
  const std::string script_ = VARNOCK_SOURCE_DIR "/tests/support/xvfb-test-display";
  fs::path dir_;
  std::string name_;
};

// The real program in a process of its own, with the given profile and display.
class Program {
 public:
  Program(const fs::path& appdata, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (entry.starts_with("APPDATA=") || entry.starts_with("DISPLAY=")) continue;
      env.emplace_back(entry);
    }
    env.push_back("APPDATA=" + appdata.string());
    env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = VARNOCK_BINARY_DIR "/varnock";
    char* argv[] = {exe.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

TEST(Program, StartsIntoItsLoginWindowAndLogsInToTheMainWindow) {
  if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no Xvfb display";
  const std::string xdotool = "env DISPLAY=" + display.name() + " xdotool ";
  const fs::path appdata = test::fresh_appdata() / "program";
  fs::create_directories(appdata);
  const fs::path app_dir = appdata / "Varnock";
  // The site's secrets as an unattended install gives them: on standard input, never on a
  // command line.
  const std::string initial = "site-initial-2567";
  ASSERT_EQ(run("env APPDATA=" + appdata.string() + " " + VARNOCK_BINARY_DIR +
                    "/varnock --new-site-secrets",
                "site passphrase of this test\n" + initial + "\n"),
            0);

  Program program(appdata, display.name());
  ASSERT_TRUE(program.started());
  ASSERT_EQ(run("timeout 20 " + xdotool +
                "search --sync --onlyvisible --classname varnock_login >/dev/null"),
            0)
      << "the login window did not appear";
  EXPECT_TRUE(fs::exists(app_dir / "config.json"));
  expect_assets_copied(app_dir / "logo");
  EXPECT_FALSE(fs::exists(app_dir / "logs" / "app.log"));  // the file log starts after login

  // Focus the window, Tab to the user field, type both fields, Enter. The password goes through
  // standard input, never on a command line.
  ASSERT_EQ(run(xdotool + "search --onlyvisible --classname varnock_login windowfocus --sync"), 0);
  ASSERT_EQ(run(xdotool + "key Tab"), 0);
  ASSERT_EQ(run(xdotool + "type --delay 5 --file -", " tg "), 0);
  ASSERT_EQ(run(xdotool + "key Tab"), 0);
  ASSERT_EQ(run(xdotool + "type --delay 5 --file -", initial), 0);
  ASSERT_EQ(run(xdotool + "key Return"), 0);

  // The initial password opens only the window that replaces it.
  ASSERT_EQ(
      run("timeout 20 " + xdotool +
          "search --sync --onlyvisible --classname varnock_secrets windowfocus --sync >/dev/null"),
      0)
      << "the first login did not ask for a new password";
  ASSERT_EQ(run(xdotool + "type --delay 5 --file -", "tg's own 2567"), 0);
  ASSERT_EQ(run(xdotool + "key Tab"), 0);
  ASSERT_EQ(run(xdotool + "type --delay 5 --file -", "tg's own 2567"), 0);
  ASSERT_EQ(run(xdotool + "key Return"), 0);

  const fs::path log_file = app_dir / "logs" / "app.log";
  EXPECT_TRUE(wait_for(
      [&] { return read_file(log_file).find("[INFO] Program started") != std::string::npos; }, 20s))
      << "no main window came up after login";
  config::use_site_secrets("site passphrase of this test", initial);
  EXPECT_EQ(config::load_config_from(app_dir / "config.json").root()["users"][0]["password"],
            "tg's own 2567");
  config::use_builtin_secrets();
}

#endif  // _WIN32

}  // namespace
}  // namespace varnock::shell
