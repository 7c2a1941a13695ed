/*
 * Drives the settings dialog through a Tk interpreter and checks the results on several sides: the
 * widgets, the shared document cfg, the file read back by on_disk(), the recorded message boxes
 * and the count of save callbacks. The fixture opens a login window and then a settings dialog
 * over cfg, so a test begins with both on screen. User changes reach cfg and the file as soon as
 * the user editor or the delete question is confirmed, while the database fields and the retry box
 * wait for the save button. A test that needs a second look at the dialog builds a new one,
 * because a save closes the window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/config_file.h"
#include "config/config_passphrase.h"
#include "config/install_settings.h"
#include "config/paths.h"
#include "tests/support/test_db.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/dialogs/credentials.h"
#include "ui/dialogs/secret_prompt.h"
#include "ui/dialogs/settings_dialog.h"

namespace varnock::test {
namespace {

namespace fs = std::filesystem;

// The dialog works on the inherited cfg itself, so a test can read the outcome of a click straight
// from cfg without asking the dialog.
class SettingsDialogTest : public DialogTest {
 protected:
  // Host, port, user and password differ from the dialog's defaults, so a field that ignored the
  // document would show. "charset" and the "note" of "ops" have no widget, and later tests use
  // them to see what a save or an edit drops.
  SettingsDialogTest() {
    cfg = config::Document(Json::parse(R"({
      "db": {"host": "db.local", "port": 3307, "user": "rep", "password": "pw",
             "database": "hos", "charset": "tis620"},
      "users": [{"username": "tg", "password": "secret"},
                {"username": "ops", "password": "night", "note": "kept until edited"}]})"));
    ui::LoginDialog& parent = open_login();
    // The first callback counts completed saves. The second records each window handed over for an
    // icon, which lets tests check that the last one was the window just opened.
    dlg = std::make_unique<ui::SettingsDialog>(
        in, parent.path(), cfg, [this] { ++saved_calls; },
        [this](const std::string& w) { icon_windows.push_back(w); });
    tk.update();
  }
  // Ends the dialog while the inherited interpreter and cfg still exist, since base class members
  // outlive this destructor's body.
  ~SettingsDialogTest() override { dlg.reset(); }

  // Reads the listbox as a Tcl list split into elements, so an entry with an empty name still
  // counts as one row.
  std::vector<std::string> listed() { return in.call_list(dlg->users_list(), "get", 0, "end"); }
  // Tk's "selection set" adds to what is already selected, so the old selection has to be cleared
  // first.
  void select(int row) {
    in.call(dlg->users_list(), "selection", "clear", 0, "end");
    in.call(dlg->users_list(), "selection", "set", row);
  }
  // The C++ object can outlast its window, so both the pointer and the window are checked. The
  // exception fails the test instead of letting it work on a closed editor.
  ui::UserEditDialog& editor() {
    if (dlg->user_editor() == nullptr || !exists(dlg->user_editor()->path()))
      throw std::runtime_error("no user editor is open");
    return *dlg->user_editor();
  }
  // The document as the file holds it.
  config::Document on_disk() { return config::load_config_from(config::CONFIG_PATH()); }
  // The port is a number in the JSON and has to become text for the entry.
  void fill_db_fields(const Json& db) {
    type(dlg->db_host(), db["host"].get<std::string>());
    type(dlg->db_port(), std::to_string(db["port"].get<int>()));
    type(dlg->db_user(), db["user"].get<std::string>());
    type(dlg->db_pass(), db["password"].get<std::string>());
    type(dlg->db_name(), db["database"].get<std::string>());
  }

  std::unique_ptr<ui::SettingsDialog> dlg;
  int saved_calls = 0;
};

TEST_F(SettingsDialogTest, ShowsTheUsersAndTheDatabaseSettingsOfTheDocument) {
  const std::string& w = dlg->path();
  EXPECT_EQ(in.call("wm", "title", w), "ตั้งค่า - ผู้ใช้ + ฐานข้อมูล");
  // Centred on a 1600x1000 screen: (1600 - 520) / 2 = 540 and (1000 - 450) / 2 = 275.
  EXPECT_EQ(in.call("wm", "geometry", w), "520x450+540+275");
  EXPECT_EQ(in.call("wm", "resizable", w), "0 0");
  EXPECT_EQ(in.call("wm", "transient", w), "");  // not modal
  EXPECT_EQ(in.call("grab", "current"), "");
  EXPECT_EQ(icon_windows.back(), w);
  EXPECT_EQ(in.call(dlg->notebook(), "tab", 0, "-text"), "ผู้ใช้");
  EXPECT_EQ(in.call(dlg->notebook(), "tab", 1, "-text"), "ฐานข้อมูล");
  EXPECT_EQ(in.call(dlg->users_list(), "cget", "-height"), "8");
  EXPECT_EQ(in.call(dlg->users_list(), "cget", "-selectmode"), "single");
  EXPECT_EQ(listed(), (std::vector<std::string>{"tg", "ops"}));
  EXPECT_EQ(text_of(dlg->db_host()), "db.local");
  EXPECT_EQ(text_of(dlg->db_port()), "3307");
  EXPECT_EQ(text_of(dlg->db_user()), "rep");
  EXPECT_EQ(text_of(dlg->db_pass()), "pw");
  // The mask changes only what is drawn; reading the entry still gives the real text, as the line
  // above shows.
  EXPECT_EQ(in.call(dlg->db_pass(), "cget", "-show"), "*");
  EXPECT_EQ(text_of(dlg->db_name()), "hos");
  for (const auto& [button, text] : {std::pair{dlg->btn_add(), "เพิ่มผู้ใช้"},
                                     {dlg->btn_edit(), "แก้ไข"},
                                     {dlg->btn_delete(), "ลบ"},
                                     {dlg->btn_test(), "ทดสอบเชื่อมต่อ"},
                                     {dlg->btn_save(), "บันทึก"}})
    EXPECT_EQ(in.call(button, "cget", "-text"), text);
  EXPECT_EQ(in.call(dlg->chk_retry(), "cget", "-text"),
            "ลองส่งใหม่อัตโนมัติเมื่อส่งไม่สำเร็จ (1, 2, 5, 10 นาที)");
}

TEST_F(SettingsDialogTest, EachTabShowsItsContentWholeAboveTheRetryBox) {
  // Screen position of a widget's lower edge: its top in root coordinates plus its height.
  auto bottom = [this](const std::string& widget) {
    return std::stoi(in.call("winfo", "rooty", widget)) +
           std::stoi(in.call("winfo", "height", widget));
  };
  const std::string user_buttons = in.call("winfo", "parent", dlg->btn_add());
  // Pairs each tab with its lowest content: the frame around the user buttons on tab 0, the
  // connection test button on tab 1.
  for (const auto& [tab, last] : {std::pair{0, user_buttons}, {1, dlg->btn_test()}}) {
    in.call(dlg->notebook(), "select", tab);
    // The newly selected tab is mapped and laid out only when pending events run; before that its
    // coordinates mean nothing.
    tk.update();
    SCOPED_TRACE(last);
    EXPECT_EQ(in.call("winfo", "ismapped", last), "1");
    EXPECT_LE(bottom(last), bottom(dlg->notebook()));
  }
  EXPECT_EQ(in.call("winfo", "ismapped", dlg->chk_retry()), "1");
  EXPECT_GE(std::stoi(in.call("winfo", "rooty", dlg->chk_retry())), bottom(dlg->notebook()));
  EXPECT_LE(bottom(dlg->chk_retry()), std::stoi(in.call("winfo", "rooty", dlg->btn_save())));
}

TEST_F(SettingsDialogTest, TheRetryBoxIsSavedWithTheDialogAndShownWhenItOpensAgain) {
  // Builds a new dialog over the same cfg, so what it shows comes from the document and not from
  // the previous window. The icon callback is optional and left out here.
  auto reopen = [this] {
    dlg = std::make_unique<ui::SettingsDialog>(in, login->path(), cfg, [this] { ++saved_calls; });
    tk.update();
  };
  auto ticked = [this] { return in.get_bool(dlg->retry_var()); };
  // Off by default, and a save that leaves it off adds nothing.
  EXPECT_FALSE(ticked());
  invoke(dlg->btn_save());
  EXPECT_FALSE(on_disk().root().contains("retry_failed_runs"));

  reopen();
  // Invoking a check box flips it, as a click does, so the result depends on the state it opened
  // with.
  invoke(dlg->chk_retry());
  EXPECT_TRUE(ticked());
  invoke(dlg->btn_save());
  EXPECT_EQ(cfg.root()["retry_failed_runs"], true);
  EXPECT_EQ(on_disk().root()["retry_failed_runs"], true);

  // Closed by the title bar: the box's change goes nowhere.
  reopen();
  EXPECT_TRUE(ticked());
  invoke(dlg->chk_retry());
  // Destroying the window skips the save path, and the box's value reaches cfg only on that path.
  in.call("destroy", dlg->path());
  tk.update();
  EXPECT_EQ(cfg.root()["retry_failed_runs"], true);

  reopen();
  EXPECT_TRUE(ticked());
  invoke(dlg->chk_retry());
  invoke(dlg->btn_save());
  // Once the key exists, switching off stores false instead of removing it. Only a document that
  // never had the key stays without one.
  EXPECT_EQ(on_disk().root()["retry_failed_runs"], false);
  // Three presses of the save button; the close by the title bar did not count.
  EXPECT_EQ(saved_calls, 3);

  // A hand-written value other than true shows unticked.
  cfg.root()["retry_failed_runs"] = "yes";
  reopen();
  EXPECT_FALSE(ticked());
}

TEST_F(SettingsDialogTest, AbsentDatabaseMembersShowTheirDefaults) {
  cfg.root().erase("db");
  // A second dialog beside the fixture's own, which had already filled its fields before "db" was
  // erased.
  ui::SettingsDialog fresh(in, login->path(), cfg);
  EXPECT_EQ(text_of(fresh.db_host()), "127.0.0.1");
  EXPECT_EQ(text_of(fresh.db_port()), "3306");
  EXPECT_EQ(text_of(fresh.db_user()), "root");
  EXPECT_EQ(text_of(fresh.db_pass()), "");
  EXPECT_EQ(text_of(fresh.db_name()), "hos");
}

TEST_F(SettingsDialogTest, TheUserEditorIsModalTrimsAndAnswersEnter) {
  invoke(dlg->btn_add());
  // ed is still asked for its path after Enter has closed the window, so the dialog must keep the
  // editor object alive beyond its window.
  ui::UserEditDialog& ed = editor();
  EXPECT_EQ(in.call("wm", "title", ed.path()), "เพิ่มผู้ใช้");
  EXPECT_EQ(in.call("grab", "current"), ed.path());
  EXPECT_EQ(in.call("wm", "transient", ed.path()), dlg->path());
  // Centred on the same 1600x1000 screen: (1600 - 320) / 2 = 640 and (1000 - 150) / 2 = 425.
  EXPECT_EQ(in.call("wm", "geometry", ed.path()), "320x150+640+425");
  EXPECT_EQ(in.call(ed.ent_pass(), "cget", "-show"), "*");
  EXPECT_EQ(icon_windows.back(), ed.path());
  // Both fields are trimmed at the ends only: "  lab\t" becomes "lab", and " p w " becomes "p w"
  // with its inner space kept.
  type(ed.ent_user(), "  lab\t");
  type(ed.ent_pass(), " p w ");
  press(ed.ent_pass(), "<KeyPress-Return>");
  EXPECT_FALSE(exists(ed.path()));
  EXPECT_EQ(cfg.root()["users"].back().dump(), R"({"username":"lab","password":"p w"})");
  EXPECT_EQ(listed().back(), "lab");
  // The new user is already in the file although the dialog's own save button was never pressed.
  EXPECT_EQ(on_disk().root()["users"].back()["password"], "p w");

  // The keypad's Enter means the same.
  invoke(dlg->btn_add());
  type(editor().ent_user(), "keypad");
  press_keypad_enter(editor().ent_user());
  EXPECT_EQ(listed().back(), "keypad");

  // Cancel and the title-bar button close it without a change.
  for (const bool by_button : {true, false}) {
    invoke(dlg->btn_add());
    type(editor().ent_user(), "never");
    if (by_button) {
      invoke(editor().btn_cancel());
    } else {
      in.call("destroy", editor().path());
      tk.update();
    }
    EXPECT_EQ(listed().back(), "keypad");
  }
}

TEST_F(SettingsDialogTest, AddingABlankNameAddsNothingAndDuplicatesAreAllowed) {
  // Three spaces trim to an empty name, which ends the add quietly: no entry and no message box.
  invoke(dlg->btn_add());
  type(editor().ent_user(), "   ");
  type(editor().ent_pass(), "x");
  invoke(editor().btn_ok());
  EXPECT_EQ(listed().size(), 2u);
  EXPECT_TRUE(boxes().empty());

  invoke(dlg->btn_add());
  // A name that is already taken, with an empty password, is still accepted and goes to the end of
  // the list.
  type(editor().ent_user(), "tg");
  type(editor().ent_pass(), "");
  invoke(editor().btn_ok());
  EXPECT_EQ(listed(), (std::vector<std::string>{"tg", "ops", "tg"}));
}

TEST_F(SettingsDialogTest, EditingReplacesTheEntryWholeAndMayStoreAnEmptyName) {
  invoke(dlg->btn_edit());  // nothing selected: nothing opens
  EXPECT_EQ(dlg->user_editor(), nullptr);

  select(1);
  invoke(dlg->btn_edit());
  EXPECT_EQ(in.call("wm", "title", editor().path()), "แก้ไขผู้ใช้");
  EXPECT_EQ(text_of(editor().ent_user()), "ops");
  EXPECT_EQ(text_of(editor().ent_pass()), "night");
  type(editor().ent_user(), "");
  type(editor().ent_pass(), "day");
  invoke(editor().btn_ok());
  // The entry is rebuilt from the two fields, so its "note" is gone. An empty name is stored here,
  // although adding one is ignored.
  EXPECT_EQ(cfg.root()["users"][1].dump(), R"({"username":"","password":"day"})");
  EXPECT_EQ(listed(), (std::vector<std::string>{"tg", ""}));
  EXPECT_EQ(on_disk().root()["users"][1]["password"], "day");
}

TEST_F(SettingsDialogTest, DeletingAsksAndTheLastDeletionBringsBackTheFallbackAccount) {
  invoke(dlg->btn_delete());  // nothing selected: no question
  EXPECT_TRUE(boxes().empty());

  select(0);
  // The reply must be set before the click, because the question is asked and answered while the
  // button's command runs.
  tk.message_boxes().answer("no");
  invoke(dlg->btn_delete());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].type, "yesno");
  EXPECT_EQ(boxes()[0].title, "ยืนยัน");
  EXPECT_EQ(boxes()[0].message, "ลบผู้ใช้หรือไม่?");
  EXPECT_EQ(boxes()[0].parent, dlg->path());
  EXPECT_EQ(listed().size(), 2u);

  // Row 0 both times: once "tg" is gone, "ops" moves up into its place. The second deletion
  // empties the list, and "admin" appears.
  for (int i = 0; i < 2; ++i) {
    select(0);
    tk.message_boxes().answer("yes");
    invoke(dlg->btn_delete());
  }
  EXPECT_EQ(listed(), std::vector<std::string>{"admin"});
  EXPECT_EQ(on_disk().root()["users"][0]["username"], "admin");
  // The login window takes the fallback account at once; its known password is replaced there.
  in.command(ui::SECRETS_PROMPT_COMMAND,
             [](const ui::tk::Args&) { return std::string("ok {admin's own 1} {admin's own 1}"); });
  type(login->ent_user(), "admin");
  type(login->ent_pass(), std::string(config::fallback_password()));
  invoke(login->btn_login());
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(on_disk().root()["users"][0]["password"], "admin's own 1");
}

TEST_F(SettingsDialogTest, SavingReadsThePortAsAWholeNumberOrDoesNothing) {
  // An empty port means that the text is refused.
  struct Case {
    const char* text;
    std::optional<int> port;
  };
  // An empty field gives 3306, spaces around the number are ignored, Thai digits count as digits
  // and an underscore may stand between digits. A decimal point or a letter such as the "o" in
  // "33o6" makes the text no whole number.
  const Case cases[] = {
      {"", 3306},      {" 3306 ", 3306},         {"\u0e53\u0e53\u0e50\u0e56", 3306},
      {"3_306", 3306}, {"3306.0", std::nullopt}, {"33o6", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An accepted port closes the window, so each round needs a new dialog. It opens on whatever
    // the earlier rounds saved.
    dlg = std::make_unique<ui::SettingsDialog>(in, login->path(), cfg, [this] { ++saved_calls; });
    const std::string before = cfg.to_json().dump();
    saved_calls = 0;
    type(dlg->db_host(), " spaced host ");
    type(dlg->db_port(), c.text);
    invoke(dlg->btn_save());
    if (c.port) {
      // The object is rebuilt from the five fields, so "charset" is dropped. The host keeps its
      // outer spaces, while those around the port are not part of the number.
      EXPECT_EQ(cfg.root()["db"].dump(), R"({"host":" spaced host ","port":)" +
                                             std::to_string(*c.port) +
                                             R"(,"user":"rep","password":"pw","database":"hos"})");
      EXPECT_EQ(on_disk().root()["db"], cfg.root()["db"]);
      EXPECT_EQ(saved_calls, 1);
      EXPECT_FALSE(exists(dlg->path()));
    } else {
      // A refused port leaves the document as it was, skips the callback and keeps the window
      // open, without a message.
      EXPECT_EQ(cfg.to_json().dump(), before);
      EXPECT_EQ(saved_calls, 0);
      EXPECT_TRUE(exists(dlg->path()));
    }
    EXPECT_TRUE(boxes().empty());
  }
}

TEST_F(SettingsDialogTest, AFailedSaveWarnsAndStillClosesWithTheSettingsInMemory) {
  // A folder where config.json should be: replacing it fails.
  const fs::path config_path = config::CONFIG_PATH();
  fs::remove(config_path);
  // The folder gets content of its own, because an empty one could be easier to replace or remove.
  fs::create_directories(config_path / "blocker");
  type(dlg->db_port(), "3310");
  invoke(dlg->btn_save());
  // Cleared before the first ASSERT, which would leave the test at once and the folder behind.
  fs::remove_all(config_path);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "warning");
  EXPECT_EQ(boxes()[0].title, "บันทึก");
  EXPECT_FALSE(boxes()[0].message.empty());
  // The new port stays in cfg, the callback runs and the window closes, so the program goes on
  // with settings the file does not hold.
  EXPECT_EQ(cfg.root()["db"]["port"], 3310);
  EXPECT_EQ(saved_calls, 1);
  EXPECT_FALSE(exists(dlg->path()));
}

TEST_F(SettingsDialogTest, TheConnectionTestReportsSuccessOrTheClientsFailure) {
  const Json good = test_db_settings();
  // Taken before the fields are filled, to show at the end that neither typing nor testing touched
  // cfg.
  const std::string before = cfg.to_json().dump();
  fill_db_fields(good);
  // Connects with what the fields hold now; cfg still has the old values, and nothing has been
  // saved.
  invoke(dlg->btn_test());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "info");
  EXPECT_EQ(boxes()[0].title, "ทดสอบเชื่อมต่อ");
  EXPECT_EQ(boxes()[0].message, "เชื่อมต่อสำเร็จ");
  EXPECT_EQ(boxes()[0].parent, dlg->path());

  type(dlg->db_pass(), "wrong");
  invoke(dlg->btn_test());
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].icon, "error");
  EXPECT_NE(boxes()[1].message.find("Access denied"), std::string::npos) << boxes()[1].message;
  EXPECT_EQ(boxes()[1].message.find("wrong"), std::string::npos);  // the password never shows

  type(dlg->db_pass(), good["password"].get<std::string>());
  // The text that makes saving do nothing gets an error box here.
  type(dlg->db_port(), "3306.0");
  invoke(dlg->btn_test());
  ASSERT_EQ(boxes().size(), 3u);
  EXPECT_EQ(boxes()[2].icon, "error");
  EXPECT_EQ(boxes()[2].title, "ทดสอบเชื่อมต่อ");
  EXPECT_EQ(cfg.to_json().dump(), before);  // the test never changes the document
  EXPECT_TRUE(exists(dlg->path()));
}

TEST_F(SettingsDialogTest, FieldsReachTheServerAsValuesNotAsStatementText) {
  Json db = test_db_settings();
  // The backtick would end a quoted identifier and the rest would run as a statement if the name
  // were pasted into SQL text.
  db["database"] = "varnock_test`; DROP DATABASE varnock_test; -- '";
  fill_db_fields(db);
  invoke(dlg->btn_test());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].icon, "error");
  // Asks the server itself: the database must still be there after the failed connection test.
  EXPECT_EQ(admin_query("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = "
                        "'varnock_test'")[0][0],
            "1");
}

TEST_F(SettingsDialogTest, ANewPassphraseSealsTheWholeDocumentAnewAndOpensTheSettingsFromThenOn) {
  ASSERT_TRUE(config::save_config(cfg).ok);  // a configuration of today, under the built-in one
  // One reply for each time the prompt comes up: the first is turned down as too short, so the
  // prompt returns and takes the second.
  std::vector<std::string> answers = {"ok {too short} {too short}",
                                      "ok {new passphrase 1} {new passphrase 1}"};
  in.command(ui::SECRETS_PROMPT_COMMAND, [&answers](const ui::tk::Args&) {
    std::string reply = answers.front();
    answers.erase(answers.begin());
    return reply;
  });
  invoke(dlg->btn_passphrase());
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].icon, "error");  // the short one, and the prompt came back
  EXPECT_EQ(boxes()[1].icon, "info");
  EXPECT_EQ(config::enc_password(), "new passphrase 1");
  EXPECT_TRUE(ui::passphrase_matches("new passphrase 1"));
  EXPECT_FALSE(ui::passphrase_matches(config::builtin_enc_password()));
  // Reads the JSON without opening the sealed members, so opens_under() can try both passphrases
  // on the file as stored.
  const std::optional<Json> file = config::read_config_json(config::CONFIG_PATH());
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(config::opens_under(*file, "new passphrase 1"));
  EXPECT_FALSE(config::opens_under(*file, config::builtin_enc_password()));
  EXPECT_EQ(on_disk().root()["db"]["password"], "pw");
  EXPECT_EQ(on_disk().root()["users"][1]["password"], "night");
  // The passphrase belongs to the whole process, so it is put back for the tests that run after
  // this one.
  config::use_builtin_secrets();
}

}  // namespace
}  // namespace varnock::test
