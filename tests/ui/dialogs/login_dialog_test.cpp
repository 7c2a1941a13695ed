#include <gtest/gtest.h>

#include <fstream>

#include "config/config_file.h"
#include "config/install_settings.h"
#include "config/paths.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "tests/ui/dialogs/fresh_profile.h"
#include "ui/dialogs/password_prompt.h"

namespace varnock::test {
namespace {

namespace fs = std::filesystem;

class LoginDialogTest : public DialogTest {
 protected:
  // Answers the passphrase prompt, as a user would type it or cancel it.
  void answer_prompt(std::vector<std::string> answers) {
    prompt_answers_ = std::move(answers);
    in.command(ui::PASSWORD_PROMPT_COMMAND, [this](const ui::tk::Args& args) {
      prompt_calls.push_back(args);
      std::string reply = prompt_answers_.front();
      prompt_answers_.erase(prompt_answers_.begin());
      return reply;
    });
  }
  std::vector<ui::tk::Args> prompt_calls;

 private:
  std::vector<std::string> prompt_answers_;
};

// Whether the application's root window is still there (Tk's commands fail once it is gone).
bool root_alive(ui::tk::Interp& in) {
  try {
    return in.call("winfo", "exists", ".") == "1";
  } catch (const ui::tk::TclError&) {
    return false;
  }
}

std::string tcl_list(std::initializer_list<std::string> items) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ' ';
    text += '{' + item + '}';
  }
  return text;
}

TEST_F(LoginDialogTest, BuildsTheWindowWithItsControlsAndNoVisibleSettingsButton) {
  const fs::path logo = fs::path(VARNOCK_SOURCE_DIR) / "assets" / "app-256.png";
  logo_files = {fresh_appdata() / "missing.png", logo};
  auto& dlg = open_login();
  const std::string& w = dlg.path();

  EXPECT_EQ(in.call("wm", "title", w), "เข้าสู่ระบบ");
  EXPECT_EQ(in.call("wm", "resizable", w), "0 0");
  // The harness's display is 1600 x 1000.
  EXPECT_EQ(in.call("wm", "geometry", w), "600x600+500+200");
  EXPECT_EQ(in.call(w, "cget", "-padx"), "16");
  EXPECT_EQ(icon_windows, std::vector<std::string>{w});

  EXPECT_EQ(in.call(w + ".header", "cget", "-text"), "Varnock");
  // Windows realises a font in whole pixels (16 points at 96 dpi are 21 px), which read back as 15.
  EXPECT_NEAR(
      std::stoi(in.call("font", "actual", in.call(w + ".header", "cget", "-font"), "-size")), 16,
      1);
  // The second place is used when the first holds no file.
  ASSERT_FALSE(dlg._logo256().empty());
  EXPECT_EQ(in.call(dlg._logo256(), "cget", "-file"), logo.string());
  EXPECT_EQ(in.call("image", "width", dlg._logo256()), "256");

  EXPECT_EQ(in.call(dlg.ent_pass(), "cget", "-show"), "*");
  EXPECT_EQ(in.call(dlg.ent_user(), "cget", "-width"), "28");
  EXPECT_EQ(in.call(dlg.chk_autostart(), "cget", "-text"), "เริ่มโปรแกรมอัตโนมัติ");
  EXPECT_EQ(in.call(dlg.btn_login(), "cget", "-text"), "เข้าสู่ระบบ");
  EXPECT_EQ(in.call(dlg.btn_settings(), "cget", "-text"), "ตั้งค่า (ผู้ใช้ + ฐานข้อมูล)");
  EXPECT_TRUE(dlg.lbl_notices().empty());
  EXPECT_FALSE(shown(dlg.btn_settings()));
  // Top to bottom: header, logo, form, login button.
  EXPECT_EQ(in.call_list("pack", "slaves", w),
            (std::vector<std::string>{w + ".header", w + ".logo", w + ".form", dlg.btn_login()}));
}

// Warnings from the start (a lock that could not be taken) stand in the window in red, whole: the
// window grows rather than cut them or the login button off.
TEST_F(LoginDialogTest, NoticesStandInRedAndWholeInTheWindow) {
  logo_files = {fs::path(VARNOCK_SOURCE_DIR) / "assets" / "app-256.png"};
  const std::string line =
      "คำเตือน: ล็อกโฟลเดอร์การตั้งค่า /srv/ward/Varnock ไม่ได้ (No locks available: "
      "/srv/ward/Varnock/varnock.lock): ถ้าโปรแกรมนี้เปิดอยู่บนเครื่องอื่นหรือโดยผู้ใช้อื่นที่ใช้โฟลเดอร์เดียวกัน "
      "รายงานจะถูกส่งซ้ำ";
  notices = {line, line, line};
  auto& dlg = open_login();
  const std::string& label = dlg.lbl_notices();
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(in.call(label, "cget", "-text"), line + "\n" + line + "\n" + line);
  EXPECT_EQ(in.call(label, "cget", "-foreground"), "#b00000");
  const auto bottom_of = [&](const std::string& widget) {
    return std::stoi(in.call("winfo", "rooty", widget)) +
           std::stoi(in.call("winfo", "height", widget));
  };
  const int window_bottom = bottom_of(dlg.path());
  EXPECT_LE(bottom_of(label), window_bottom);
  EXPECT_LE(bottom_of(dlg.btn_login()), window_bottom);
}
TEST_F(LoginDialogTest, ALogoThatIsMissingOrBrokenLeavesTheWindowWithoutOne) {
  logo_files = {fresh_appdata() / "none-1.png", fresh_appdata() / "none-2.png"};
  EXPECT_TRUE(open_login()._logo256().empty());
  EXPECT_FALSE(exists(login->path() + ".logo"));

  const fs::path broken = fresh_appdata() / "broken.png";
  std::ofstream(broken) << "not a picture";
  logo_files = {broken, fs::path(VARNOCK_SOURCE_DIR) / "assets" / "app-256.png"};
  auto& dlg = open_login();  // the first existing file counts, even when it cannot be shown
  EXPECT_TRUE(dlg._logo256().empty());
  EXPECT_FALSE(exists(dlg.path() + ".logo"));
  EXPECT_TRUE(shown(dlg.btn_login()));
}

TEST_F(LoginDialogTest, AcceptsOnlyAMatchingUserWithBlanksAroundTheTypedTexts) {
  struct Case {
    const char* user;
    const char* password;
    bool accepted;
  };
  static constexpr Case cases[] = {
      {"tg", "secret", true},   {"  tg ", "\tsecret  ", true}, {"tg", "Secret", false},
      {"TG", "secret", false},  {"tg", "wrong", false},        {"", "", false},
      {"t g", "secret", false},
  };
  for (const Case& c : cases) {
    tk.message_boxes().clear();
    successes = 0;
    auto& dlg = open_login();
    type(dlg.ent_user(), c.user);
    type(dlg.ent_pass(), c.password);
    invoke(dlg.btn_login());
    SCOPED_TRACE(std::string("'") + c.user + "' / '" + c.password + "'");
    if (c.accepted) {
      EXPECT_EQ(successes, 1);
      EXPECT_FALSE(exists(dlg.path()));
      EXPECT_TRUE(boxes().empty());
    } else {
      EXPECT_EQ(successes, 0);
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_EQ(boxes()[0].icon, "error");
      EXPECT_EQ(boxes()[0].title, "เข้าสู่ระบบ");
      EXPECT_EQ(boxes()[0].message, "ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง");
      EXPECT_EQ(boxes()[0].parent, dlg.path());
      // The window stays for another try, with what was typed.
      EXPECT_TRUE(exists(dlg.path()));
      EXPECT_EQ(text_of(dlg.ent_user()), c.user);
      EXPECT_EQ(text_of(dlg.ent_pass()), c.password);
    }
    login.reset();
  }
}

TEST_F(LoginDialogTest, EnterInAnyFieldLogsInAsTheButtonDoes) {
  // The main keyboard's Enter and the keypad's.
  for (const bool keypad : {false, true}) {
    SCOPED_TRACE(keypad ? "keypad" : "main keyboard");
    const auto enter = [&](const std::string& widget) {
      keypad ? press_keypad_enter(widget) : press(widget, "<KeyPress-Return>");
    };
    auto& dlg = open_login();
    tk.message_boxes().clear();
    type(dlg.ent_user(), "tg");
    type(dlg.ent_pass(), "nope");
    enter(dlg.ent_user());
    EXPECT_EQ(boxes().size(), 1u);
    type(dlg.ent_pass(), "secret");
    const int before = successes;
    enter(dlg.ent_pass());
    EXPECT_EQ(successes, before + 1);
    EXPECT_FALSE(exists(dlg.path()));
  }
}

TEST_F(LoginDialogTest, TheChordShowsAndHidesTheSettingsButtonFromAnyWindowUntilLogin) {
  auto& dlg = open_login();
  press_settings_chord(dlg.ent_user());
  EXPECT_TRUE(dlg.settings_visible());
  EXPECT_EQ(in.call_list("pack", "slaves", dlg.path()).back(), dlg.btn_settings());
  EXPECT_EQ(in.call("pack", "info", dlg.btn_settings()).find("-pady {4 0}") != std::string::npos,
            true);
  press_settings_chord(dlg.btn_login());
  EXPECT_FALSE(shown(dlg.btn_settings()));
  press_settings_chord(dlg.ent_pass());
  EXPECT_TRUE(shown(dlg.btn_settings()));

  // From inside the settings dialog and its user editor too: the binding is application-wide.
  answer_prompt({tcl_list({"ok", std::string(config::enc_password())})});
  invoke(dlg.btn_settings());
  ASSERT_EQ(dlg.settings_dialogs().size(), 1u);
  auto& settings = *dlg.settings_dialogs()[0];
  press_settings_chord(settings.users_list());
  EXPECT_FALSE(shown(dlg.btn_settings()));
  invoke(settings.btn_add());
  ASSERT_NE(settings.user_editor(), nullptr);
  press_settings_chord(settings.user_editor()->ent_user());
  EXPECT_TRUE(shown(dlg.btn_settings()));
  invoke(settings.user_editor()->btn_cancel());

  // After a successful login the chord does nothing anywhere.
  type(dlg.ent_user(), "tg");
  type(dlg.ent_pass(), "secret");
  invoke(dlg.btn_login());
  ASSERT_EQ(successes, 1);
  EXPECT_FALSE(exists(settings.path()));  // went with the login window
  EXPECT_EQ(in.call("bind", "all", "<Control-Shift-KeyPress-B>"), "");
  in.call("toplevel", ".after_login");
  press_settings_chord(".after_login");
  EXPECT_TRUE(dlg.settings_visible());  // unchanged since the last press before login
}

TEST_F(LoginDialogTest, TheSettingsOpenOnlyForTheExactPassphraseAskedAtEachClick) {
  const std::string passphrase(config::enc_password());
  auto& dlg = open_login();
  press_settings_chord(dlg.ent_user());
  answer_prompt({tcl_list({"cancel", ""}), tcl_list({"ok", passphrase + " "}), tcl_list({"ok", ""}),
                 tcl_list({"ok", passphrase}), tcl_list({"ok", passphrase})});
  for (int refused = 0; refused < 3; ++refused) invoke(dlg.btn_settings());
  ASSERT_EQ(boxes().size(), 3u);
  for (const RecordedMessageBox& box : boxes()) {
    EXPECT_EQ(box.icon, "error");
    EXPECT_EQ(box.title, "รหัสผ่านไม่ถูกต้อง");
    EXPECT_EQ(box.message, "ป้อนรหัสผ่านไม่ถูกต้อง");
  }
  EXPECT_TRUE(dlg.settings_dialogs().empty());

  invoke(dlg.btn_settings());
  invoke(dlg.btn_settings());  // each success opens a dialog of its own
  ASSERT_EQ(dlg.settings_dialogs().size(), 2u);
  EXPECT_TRUE(exists(dlg.settings_dialogs()[0]->path()));
  EXPECT_TRUE(exists(dlg.settings_dialogs()[1]->path()));
  ASSERT_EQ(prompt_calls.size(), 5u);
  EXPECT_EQ(prompt_calls[0], (ui::tk::Args{dlg.path(), "รหัสผ่าน", "กรุณาใส่รหัสผ่านเพื่อแก้ไขการตั้งค่า"}));
}

TEST_F(LoginDialogTest, AUserAddedOrDeletedInTheSettingsCountsAtTheNextAttempt) {
  auto& dlg = open_login();
  answer_prompt({tcl_list({"ok", std::string(config::enc_password())})});
  press_settings_chord(dlg.ent_user());
  invoke(dlg.btn_settings());
  auto& settings = *dlg.settings_dialogs().at(0);

  invoke(settings.btn_add());
  type(settings.user_editor()->ent_user(), "nurse");
  type(settings.user_editor()->ent_pass(), "ward 7");
  invoke(settings.user_editor()->btn_ok());

  // The old user is gone at once as well.
  in.call(settings.users_list(), "selection", "set", 0);
  tk.message_boxes().answer("yes");
  invoke(settings.btn_delete());

  type(dlg.ent_user(), "tg");
  type(dlg.ent_pass(), "secret");
  invoke(dlg.btn_login());
  EXPECT_EQ(successes, 0);
  type(dlg.ent_user(), "nurse");
  type(dlg.ent_pass(), "ward 7");
  invoke(dlg.btn_login());
  EXPECT_EQ(successes, 1);
}

TEST_F(LoginDialogTest, TheAutostartBoxShowsTheRegistrationAndKeepsTheUsersChoiceOnFailure) {
  registered = true;
  auto& dlg = open_login();
  EXPECT_TRUE(in.get_bool(dlg.auto_start_var()));
  invoke(dlg.chk_autostart());
  EXPECT_FALSE(in.get_bool(dlg.auto_start_var()));
  invoke(dlg.chk_autostart());
  EXPECT_EQ(autostart_calls, (std::vector<std::string>{"disable", "enable"}));
  EXPECT_TRUE(boxes().empty());

  startup_failure = "Access is denied.";
  invoke(dlg.chk_autostart());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "error");
  EXPECT_EQ(boxes()[0].title, "Startup");
  EXPECT_EQ(boxes()[0].message, "ตั้งค่า Startup ไม่สำเร็จ:\nAccess is denied.");
  EXPECT_EQ(boxes()[0].parent, dlg.path());
  EXPECT_FALSE(in.get_bool(dlg.auto_start_var()));  // not set back

  registered = false;
  login.reset();
  EXPECT_FALSE(in.get_bool(open_login().auto_start_var()));
}

TEST_F(LoginDialogTest, ClosingTheWindowEndsTheApplicationAndWritesNothing) {
  const fs::path config_path = config::CONFIG_PATH();
  config::save_config(cfg);
  const auto written = fs::last_write_time(config_path);
  auto& dlg = open_login();
  answer_prompt({tcl_list({"ok", std::string(config::enc_password())})});
  press_settings_chord(dlg.ent_user());
  invoke(dlg.btn_settings());
  type(dlg.settings_dialogs().at(0)->db_host(), "typed.but.not.saved");

  in.call("eval", in.call("wm", "protocol", dlg.path(), "WM_DELETE_WINDOW"));
  EXPECT_FALSE(root_alive(in));
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(fs::last_write_time(config_path), written);
}

}  // namespace
}  // namespace varnock::test

namespace varnock::test {
namespace {

// The real prompt for a new password, answered the way a user types into it: each answer fills
// the entries and presses OK (or Cancel) once the prompt is up.
class FirstLoginTest : public LoginDialogTest {
 protected:
  void SetUp() override { config::use_site_secrets(SITE_PASSPHRASE, SITE_INITIAL); }
  void TearDown() override { config::use_builtin_secrets(); }

  void answer_new_password(std::vector<std::vector<std::string>> answers) {
    answers_ = std::move(answers);
    filler_ = in.command([this] { fill_prompt(); });
    in.call("after", 50, filler_);
  }

  static constexpr const char* SITE_PASSPHRASE = "this site's passphrase";
  static constexpr const char* SITE_INITIAL = "site-initial-1";

 private:
  void fill_prompt() {
    const std::string w = login->path() + ".varnock_secrets";
    if (!answers_.empty() && exists(w)) {
      const std::vector<std::string> answer = answers_.front();
      answers_.erase(answers_.begin());
      if (answer.empty()) {
        in.call(w + ".buttons.cancel", "invoke");
      } else {
        for (std::size_t i = 0; i < answer.size(); ++i)
          in.call(w + ".e" + std::to_string(i), "insert", 0, answer[i]);
        in.call(w + ".buttons.ok", "invoke");
      }
    }
    if (!answers_.empty()) in.call("after", 50, filler_);
  }

  std::vector<std::vector<std::string>> answers_;
  std::string filler_;
};

TEST_F(FirstLoginTest, TheInitialAccountMustChooseANewPasswordThatIsNotTheOldOne) {
  cfg = config::Document(Json::parse(R"({"users": [{"username": "tg", "password": ""}]})"));
  cfg.root()["users"][0]["password"] = SITE_INITIAL;
  auto& dlg = open_login();

  // Cancelled: no login with the password everybody who installed the program knows.
  answer_new_password({{}});
  type(dlg.ent_user(), "tg");
  type(dlg.ent_pass(), SITE_INITIAL);
  invoke(dlg.btn_login());
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(exists(dlg.path()));
  EXPECT_EQ(cfg.root()["users"][0]["password"], SITE_INITIAL);

  // Two that differ, then the old one, then a new one.
  answer_new_password({{"new-one-2567", "new-one-2568"},
                       {SITE_INITIAL, SITE_INITIAL},
                       {"new-one-2567", "new-one-2567"}});
  type(dlg.ent_pass(), std::string(" ") + SITE_INITIAL);
  invoke(dlg.btn_login());
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(exists(dlg.path()));
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].message, "รหัสผ่านที่ป้อนสองครั้งไม่ตรงกัน");
  EXPECT_EQ(boxes()[1].message, "รหัสผ่านใหม่ต้องไม่ซ้ำกับรหัสผ่านเริ่มต้น");
  EXPECT_EQ(cfg.root()["users"][0]["password"], "new-one-2567");
  EXPECT_EQ(config::load_config().root()["users"][0]["password"], "new-one-2567");
}

TEST_F(FirstLoginTest, AnotherSitesPassphraseDoesNotOpenTheSettings) {
  auto& dlg = open_login();
  press_settings_chord(dlg.ent_user());
  answer_prompt({tcl_list({"ok", "the other site's passphrase"}),
                 tcl_list({"ok", std::string(config::builtin_enc_password())}),
                 tcl_list({"ok", SITE_PASSPHRASE})});
  invoke(dlg.btn_settings());
  invoke(dlg.btn_settings());
  EXPECT_TRUE(dlg.settings_dialogs().empty());
  EXPECT_EQ(boxes().size(), 2u);
  invoke(dlg.btn_settings());
  EXPECT_EQ(dlg.settings_dialogs().size(), 1u);
}

}  // namespace
}  // namespace varnock::test
