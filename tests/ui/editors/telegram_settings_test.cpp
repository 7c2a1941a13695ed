// The Telegram units dialog opened from the real main window, over config.json.
#include <filesystem>
#include <fstream>

#include "tests/ui/editors/editors_fixture.h"

namespace varnock::test {
namespace {

using config::Json;
using Rows = std::vector<std::vector<std::string>>;

Json units_document() {
  Json doc = document_with_jobs(Json::parse(R"([
      {"name": "ไม่มีหน่วย", "times": ["08:30"], "sql": "SELECT 1"},
      {"name": "มีหน่วย", "times": ["10:00"], "unit": "OPD", "sql": "SELECT 1"}])"));
  doc["telegram"] = {{"unit", "ER"}, {"bot_token", "111:default"}, {"chat_id", "-100"}};
  doc["telegram_list"] = Json::parse(R"([
      {"unit": "ER", "bot_token": "222:er", "chat_id": "-1"},
      {"unit": " ward ", "bot_token": "333:ward", "chat_id": "-2"},
      {"unit": "OPD", "bot_token": "444:opd", "chat_id": "-3"}])");
  return doc;
}

class TelegramSettingsTest : public EditorsTest {
 protected:
  void open_units() {
    open_window(units_document());
    press(SET_TG);
    ASSERT_NO_THROW(units());
  }
  void fill(const std::string& unit, const std::string& token, const std::string& chat) {
    type(units().ent_unit(), unit);
    type(units().ent_bot(), token);
    type(units().ent_chat(), chat);
  }
  std::vector<std::string> fields() {
    return {entry_text(units().ent_unit()), entry_text(units().ent_bot()),
            entry_text(units().ent_chat())};
  }
  // The document as config.json holds it, unsealed.
  static Json stored() { return loaded_file().to_json(); }
};

TEST_F(TelegramSettingsTest, OpensModalOnTheDefaultTargetWithTokensNeverListed) {
  open_units();
  ui::TelegramSettingsDialog& dlg = units();
  const std::string& w = dlg.path();
  EXPECT_EQ(interp().call("wm", "title", w), "ตั้งค่า Telegram");
  EXPECT_EQ(interp().call("wm", "geometry", w), "480x652+560+174");
  EXPECT_EQ(interp().call("wm", "resizable", w), "0 0");
  EXPECT_EQ(interp().call("wm", "transient", w), ".");
  EXPECT_EQ(interp().call("grab", "current"), w);

  EXPECT_EQ(fields(), (std::vector<std::string>{"ER", "111:default", "-100"}));
  EXPECT_EQ(interp().call(dlg.ent_bot(), "cget", "-show"), "*");
  EXPECT_EQ(interp().call(dlg.btn_add(), "cget", "-text"), "\u2795 เพิ่ม/อัปเดตหน่วยงาน");
  EXPECT_EQ(interp().call(dlg.btn_delete(), "cget", "-text"), "\U0001F5D1\uFE0F ลบหน่วยงาน");
  EXPECT_EQ(interp().call(dlg.btn_save_all(), "cget", "-text"), "เลือกทั้งหมด");

  EXPECT_EQ(interp().call_list(dlg.tv(), "cget", "-columns"),
            (std::vector<std::string>{"unit", "chat_id"}));
  EXPECT_EQ(interp().call(dlg.tv(), "cget", "-show"), "headings");
  EXPECT_EQ(interp().call(dlg.tv(), "cget", "-height"), "6");
  EXPECT_EQ(interp().call(dlg.tv(), "heading", "unit", "-text"), "หน่วยงาน");
  // 160 and 180 pixels at least: the columns stretch to the list's width, as Tk's do by default.
  EXPECT_GE(std::stoi(interp().call(dlg.tv(), "column", "unit", "-width")), 160);
  EXPECT_GE(std::stoi(interp().call(dlg.tv(), "column", "chat_id", "-width")), 180);
  EXPECT_EQ(interp().call(dlg.tv(), "column", "unit", "-anchor"), "w");
  EXPECT_EQ(interp().call_list(dlg.tv(), "children", ""),
            (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(unit_rows(), (Rows{{"ER", "-1"}, {" ward ", "-2"}, {"OPD", "-3"}}));
}

TEST_F(TelegramSettingsTest, SelectingARowFillsTheFields) {
  open_units();
  select_unit_row("1");
  EXPECT_EQ(fields(), (std::vector<std::string>{" ward ", "333:ward", "-2"}));
  select_unit_row("2");
  EXPECT_EQ(fields(), (std::vector<std::string>{"OPD", "444:opd", "-3"}));
}

TEST_F(TelegramSettingsTest, AddOrUpdateChangesTheListAndTheDefaultTargetAndSaves) {
  open_units();
  const std::vector<std::string> lines = log_lines();

  // An exact name updates in place: same order, same length.
  fill("  OPD ", " 555:new ", "");
  click(units().btn_add());
  EXPECT_EQ(unit_rows(), (Rows{{"ER", "-1"}, {" ward ", "-2"}, {"OPD", ""}}));
  Json file = stored();
  EXPECT_EQ(file["telegram_list"][2],
            (Json{{"unit", "OPD"}, {"bot_token", "555:new"}, {"chat_id", ""}}));
  EXPECT_EQ(file["telegram"], (Json{{"unit", "OPD"}, {"bot_token", "555:new"}, {"chat_id", ""}}));

  // A stored name with blanks never matches the trimmed typed name: a second entry.
  fill("ward", "666:w", "-6");
  click(units().btn_add());
  EXPECT_EQ(unit_rows(), (Rows{{"ER", "-1"}, {" ward ", "-2"}, {"OPD", ""}, {"ward", "-6"}}));
  file = stored();
  EXPECT_EQ(file["telegram_list"][1]["bot_token"], "333:ward");
  EXPECT_EQ(file["telegram_list"][3],
            (Json{{"unit", "ward"}, {"bot_token", "666:w"}, {"chat_id", "-6"}}));
  EXPECT_EQ(file["telegram"]["unit"], "ward");
  // Tokens are sealed in the file, never listed.
  EXPECT_TRUE(
      stored_file()["telegram_list"][3]["bot_token"].get<std::string>().starts_with("enc$"));
  for (const auto& row : unit_rows()) {
    for (const std::string& cell : row) EXPECT_EQ(cell.find(':'), std::string::npos) << cell;
  }
  EXPECT_EQ(log_lines(), lines);  // the main window hears nothing until "เลือกทั้งหมด"
}

TEST_F(TelegramSettingsTest, AddWithoutANameIsRefused) {
  open_units();
  const std::string bytes = file_bytes();
  fill("  ", "777:x", "-7");
  click(units().btn_add());
  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0], (RecordedMessageBox{"ok", "error", "ตั้งค่า Telegram",
                                                    "กรุณากรอก 'หน่วยงาน'", units().path()}));
  EXPECT_EQ(file_bytes(), bytes);
  EXPECT_EQ(unit_rows().size(), 3u);
  EXPECT_EQ(app().cfg.root()["telegram"]["unit"], "ER");
}

TEST_F(TelegramSettingsTest, DeleteAsksFirstAndLeavesTheDefaultTarget) {
  open_units();
  const std::string bytes = file_bytes();

  // No row selected: no question, nothing changes.
  click(units().btn_delete());
  EXPECT_TRUE(boxes().calls().empty());
  EXPECT_EQ(file_bytes(), bytes);

  select_unit_row("0");  // the default target's unit
  boxes().answer("no");
  click(units().btn_delete());
  EXPECT_EQ(boxes().calls().back(),
            (RecordedMessageBox{"yesno", "question", "ยืนยัน", "ลบรายการนี้หรือไม่?", units().path()}));
  EXPECT_EQ(unit_rows().size(), 3u);
  EXPECT_EQ(file_bytes(), bytes);

  boxes().answer("yes");
  click(units().btn_delete());
  EXPECT_EQ(unit_rows(), (Rows{{" ward ", "-2"}, {"OPD", "-3"}}));
  EXPECT_TRUE(interp().call_list(units().tv(), "selection").empty());
  EXPECT_EQ(fields(), (std::vector<std::string>{"ER", "222:er", "-1"}));
  const Json file = stored();
  EXPECT_EQ(file["telegram_list"].size(), 2u);
  EXPECT_EQ(file["telegram"],
            (Json{{"unit", "ER"}, {"bot_token", "111:default"}, {"chat_id", "-100"}}));
  EXPECT_EQ(file["jobs"][1]["unit"], "OPD");
}

TEST_F(TelegramSettingsTest, StoreWithEmptyFieldsStoresAnEmptyTargetAndCloses) {
  open_units();
  EXPECT_EQ(job_rows()[0][1], "ER");
  fill("", "", "");
  click(units().btn_save_all());

  EXPECT_FALSE(dialog_open());
  EXPECT_TRUE(boxes().calls().empty());  // no check, no question
  const Json empty_target = {{"unit", ""}, {"bot_token", ""}, {"chat_id", ""}};
  EXPECT_EQ(app().cfg.root()["telegram"], empty_target);
  EXPECT_EQ(stored()["telegram"], empty_target);
  EXPECT_EQ(stored()["telegram_list"].size(), 3u);    // the list is not touched
  EXPECT_FALSE(stored().contains("telegram_proxy"));  // empty proxy fields add nothing
  EXPECT_EQ(log_lines().back(), "บันทึก Telegram settings แล้ว");
  // The table is refilled: the job without a unit shows the new (empty) default unit.
  EXPECT_EQ(job_rows()[0][1], "");
  EXPECT_EQ(job_rows()[1][1], "OPD");
}

TEST_F(TelegramSettingsTest, StoreHandsTheTypedTargetToTheMainWindow) {
  open_units();
  fill(" 🏥 หอผู้ป่วยที่ ๓ ", "888:t", " -888 ");
  click(units().btn_save_all());
  EXPECT_FALSE(dialog_open());
  const Json target = {{"unit", "🏥 หอผู้ป่วยที่ ๓"}, {"bot_token", "888:t"}, {"chat_id", "-888"}};
  EXPECT_EQ(stored()["telegram"], target);
  EXPECT_EQ(job_rows()[0][1], "🏥 หอผู้ป่วยที่ ๓");
}

TEST_F(TelegramSettingsTest, TheProxySettingIsEditedWithItsPasswordMaskedAndStoredSealed) {
  Json doc = units_document();
  doc["telegram_proxy"] = "http://somchai:old%40pw@proxy.hospital.local:8080";
  open_window(doc);
  press(SET_TG);
  ASSERT_NO_THROW(units());
  EXPECT_EQ(entry_text(units().ent_proxy()), "http://somchai@proxy.hospital.local:8080");
  EXPECT_EQ(entry_text(units().ent_proxy_password()), "old@pw");
  EXPECT_EQ(interp().call(units().ent_proxy_password(), "cget", "-show"), "*");

  type(units().ent_proxy_password(), "New Secret:1");
  click(units().btn_save_all());
  EXPECT_FALSE(dialog_open());
  const std::string setting = "http://somchai:New%20Secret%3A1@proxy.hospital.local:8080";
  EXPECT_EQ(app().cfg.root()["telegram_proxy"], setting);
  EXPECT_EQ(stored()["telegram_proxy"], setting);
  std::ifstream file(config_path());
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(text.find("Secret"), std::string::npos);
  EXPECT_EQ(text.find("proxy.hospital"), std::string::npos);
}

TEST_F(TelegramSettingsTest, AStoredProxyThatIsNotValidShowsNoPasswordInTheAddressField) {
  Json doc = units_document();
  doc["telegram_proxy"] = "socks5://somchai:pa/ss@proxy.hospital.local:1080";
  open_window(doc);
  press(SET_TG);
  ASSERT_NO_THROW(units());
  EXPECT_EQ(entry_text(units().ent_proxy()), "socks5://somchai@proxy.hospital.local:1080");
  EXPECT_EQ(entry_text(units().ent_proxy_password()), "pa/ss");
  EXPECT_EQ(interp().call("winfo", "exists", units().path() + ".proxy_note"), "1");
  // Once the address is mended, the password moved aside is kept.
  type(units().ent_proxy(), "http://somchai@proxy.hospital.local:3128");
  click(units().btn_save_all());
  EXPECT_FALSE(dialog_open());
  EXPECT_EQ(stored()["telegram_proxy"], "http://somchai:pa%2Fss@proxy.hospital.local:3128");
}

TEST_F(TelegramSettingsTest, AProxyThatIsNoSettingIsRefusedAndNothingIsStored) {
  open_units();
  const Json before = stored();
  for (const auto& [address, password] :
       std::vector<std::pair<std::string, std::string>>{{"proxy:8080", ""},
                                                        {"http://proxy:8080", "pw-without-user"},
                                                        {"socks5://proxy:1080", ""}}) {
    boxes().clear();
    type(units().ent_unit(), "changed");
    type(units().ent_proxy(), address);
    type(units().ent_proxy_password(), password);
    click(units().btn_save_all());
    ASSERT_EQ(boxes().calls().size(), 1u) << address;
    EXPECT_EQ(boxes().calls()[0].icon, "error");
    EXPECT_EQ(boxes().calls()[0].title, "ตั้งค่า Telegram");
    EXPECT_TRUE(boxes().calls()[0].message.starts_with("proxy ไม่ถูกต้อง: ")) << address;
    EXPECT_TRUE(dialog_open());
    EXPECT_EQ(stored(), before);
  }
  type(units().ent_proxy(), " direct ");
  type(units().ent_proxy_password(), "");
  click(units().btn_save_all());
  EXPECT_FALSE(dialog_open());
  EXPECT_EQ(stored()["telegram_proxy"], "direct");
}

class AlertSectionTest : public TelegramSettingsTest {
 protected:
  std::string choice() { return interp().get_var(units().alert_choice_var()); }
  std::string state_of(const std::string& widget) {
    return interp().call(widget, "cget", "-state");
  }
  void choose_alert_unit(const std::string& unit) {
    interp().call(units().cmb_alert_unit(), "set", unit);
    interp().call("event", "generate", units().cmb_alert_unit(), "<<ComboboxSelected>>");
    update();
  }
  void reopen() {
    press(SET_TG);
    ASSERT_NO_THROW(units());
  }
};

TEST_F(AlertSectionTest, OpensOnNoAlertsWithTheListedUnitsToChooseFrom) {
  Json doc = units_document();
  doc["telegram_list"].push_back({{"unit", "OPD"}, {"bot_token", "dup"}, {"chat_id", "-9"}});
  doc["telegram_list"].push_back({{"unit", ""}, {"bot_token", "blank"}, {"chat_id", "-8"}});
  open_window(doc);
  reopen();
  const std::string frame =
      interp().call("winfo", "parent", interp().call("winfo", "parent", units().rb_alert_none()));
  EXPECT_EQ(interp().call(frame, "cget", "-text"), "แจ้งเตือนเมื่อรายงานล้มเหลว");
  EXPECT_EQ(choice(), "none");
  // Below the list, which keeps its six rows.
  EXPECT_GE(std::stoi(interp().call("winfo", "height", units().tv())),
            std::stoi(interp().call("winfo", "reqheight", units().tv())));
  EXPECT_GT(std::stoi(interp().call("winfo", "rooty", frame)),
            std::stoi(interp().call("winfo", "rooty", units().tv())));
  // Each name once, in the list's order; an empty name cannot be chosen.
  EXPECT_EQ(interp().call_list(units().cmb_alert_unit(), "cget", "-values"),
            (std::vector<std::string>{"ER", " ward ", "OPD"}));
  EXPECT_EQ(interp().call(units().ent_alert_bot(), "cget", "-show"), "*");
  // Only the chosen kind of target takes input.
  const struct {
    const std::string& radio;
    const char* drop_down;
    const char* entries;
  } states[] = {{units().rb_alert_none(), "disabled", "disabled"},
                {units().rb_alert_unit(), "readonly", "disabled"},
                {units().rb_alert_own(), "disabled", "normal"}};
  for (const auto& s : states) {
    click(s.radio);
    EXPECT_EQ(state_of(units().cmb_alert_unit()), s.drop_down) << s.radio;
    EXPECT_EQ(state_of(units().ent_alert_bot()), s.entries) << s.radio;
    EXPECT_EQ(state_of(units().ent_alert_chat()), s.entries) << s.radio;
  }
  // A unit added in the dialog can be chosen at once.
  fill("ICU", "999:icu", "-9");
  click(units().btn_add());
  EXPECT_EQ(interp().call_list(units().cmb_alert_unit(), "cget", "-values").back(), "ICU");
}

TEST_F(AlertSectionTest, EachKindOfTargetIsStoredAndShownWhenTheDialogOpensAgain) {
  open_units();
  click(units().rb_alert_unit());
  choose_alert_unit("OPD");
  click(units().btn_save_all());
  EXPECT_FALSE(dialog_open());
  EXPECT_EQ(stored()["alert_target"], (Json{{"unit", "OPD"}, {"bot_token", ""}, {"chat_id", ""}}));
  EXPECT_EQ(app().cfg.root()["alert_target"], stored()["alert_target"]);

  reopen();
  EXPECT_EQ(choice(), "unit");
  EXPECT_EQ(entry_text(units().cmb_alert_unit()), "OPD");
  click(units().rb_alert_own());
  type(units().ent_alert_bot(), " 123456:alert-token ");
  type(units().ent_alert_chat(), " -1009 ");
  click(units().btn_save_all());
  const Json own = {{"unit", ""}, {"bot_token", "123456:alert-token"}, {"chat_id", "-1009"}};
  EXPECT_EQ(stored()["alert_target"], own);
  EXPECT_EQ(file_bytes().find("alert-token"), std::string::npos);  // sealed in the file
  EXPECT_TRUE(stored_file()["alert_target"]["bot_token"].get<std::string>().starts_with("enc$"));
  EXPECT_EQ(log_lines().back(), "บันทึก Telegram settings แล้ว");

  reopen();
  EXPECT_EQ(choice(), "own");
  EXPECT_EQ(entry_text(units().ent_alert_bot()), "123456:alert-token");
  EXPECT_EQ(entry_text(units().ent_alert_chat()), "-1009");
  EXPECT_EQ(entry_text(units().cmb_alert_unit()), "");
  click(units().rb_alert_none());
  click(units().btn_save_all());
  EXPECT_FALSE(stored().contains("alert_target"));
  EXPECT_FALSE(app().cfg.root().contains("alert_target"));
}

TEST_F(AlertSectionTest, AUnitNoLongerListedStillShowsAndIsKept) {
  Json doc = units_document();
  doc["alert_target"] = {{"unit", "Gone"}, {"bot_token", ""}, {"chat_id", ""}};
  open_window(doc);
  reopen();
  EXPECT_EQ(choice(), "unit");
  EXPECT_EQ(entry_text(units().cmb_alert_unit()), "Gone");
  click(units().btn_save_all());
  EXPECT_EQ(stored()["alert_target"]["unit"], "Gone");
}

TEST_F(AlertSectionTest, ATargetThatCouldNotBeSentToIsRefusedAndNothingIsStored) {
  open_units();
  const Json before = stored();
  const struct {
    const char* what;
    const std::string& radio;
    const char* token;
    const char* chat_id;
    const char* message;
  } cases[] = {
      {"no unit chosen", units().rb_alert_unit(), "", "",
       "แจ้งเตือนเมื่อรายงานล้มเหลว: กรุณาเลือกหน่วยงาน หรือเลือก 'ไม่แจ้งเตือน'"},
      {"no chat id", units().rb_alert_own(), "123:t", "  ",
       "แจ้งเตือนเมื่อรายงานล้มเหลว: กรุณากรอกทั้ง bot_token และ chat_id หรือเลือกหน่วยงาน"},
      {"no token", units().rb_alert_own(), "", "-1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes().clear();
    type(units().ent_unit(), "changed");
    type(units().ent_proxy(), "direct");
    click(c.radio);
    type(units().ent_alert_bot(), c.token);
    type(units().ent_alert_chat(), c.chat_id);
    click(units().btn_save_all());
    ASSERT_EQ(boxes().calls().size(), 1u);
    EXPECT_EQ(boxes().calls()[0].icon, "error");
    EXPECT_EQ(boxes().calls()[0].title, "ตั้งค่า Telegram");
    if (c.message != nullptr) {
      EXPECT_EQ(boxes().calls()[0].message, c.message);
    }
    EXPECT_EQ(boxes().calls()[0].message.find("123:t"), std::string::npos);
    EXPECT_TRUE(dialog_open());
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(app().cfg.root().contains("telegram_proxy"));
  }
}

TEST_F(TelegramSettingsTest, ClosingByTheTitleBarKeepsWhatUpdateDidButTellsTheWindowNothing) {
  open_units();
  const auto rows = job_rows();
  const std::vector<std::string> lines = log_lines();
  select_unit_row("2");
  type(units().ent_bot(), "999:opd");
  click(units().btn_add());
  EXPECT_EQ(interp().call("wm", "protocol", units().path(), "WM_DELETE_WINDOW"), "");
  interp().call("destroy", units().path());
  update();

  EXPECT_FALSE(dialog_open());
  EXPECT_EQ(interp().call("grab", "current"), "");
  const Json file = stored();
  const Json opd = {{"unit", "OPD"}, {"bot_token", "999:opd"}, {"chat_id", "-3"}};
  EXPECT_EQ(file["telegram"], opd);
  EXPECT_EQ(file["telegram_list"].size(), 3u);
  EXPECT_EQ(file["telegram_list"][2], opd);
  // Not refilled: the job without a unit still shows the old default unit.
  EXPECT_EQ(rows[0][1], "ER");
  EXPECT_EQ(job_rows(), rows);
  EXPECT_EQ(log_lines(), lines);
}

TEST_F(TelegramSettingsTest, RefusedSavesAreShown) {
  open_units();
  // A file where the configuration's folder should be: no save can be written there on any
  // system (a folder in config.json's place would send a Windows save to the fallback file).
  const std::filesystem::path folder = config_path().parent_path();
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "not a folder";

  fill("ICU", "999:icu", "-9");
  click(units().btn_add());
  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0].icon, "warning");
  EXPECT_EQ(boxes().calls()[0].title, "บันทึก");
  EXPECT_TRUE(boxes().calls()[0].message.starts_with("บันทึกล้มเหลว: ")) << boxes().calls()[0].message;
  EXPECT_EQ(boxes().calls()[0].message.find("999:icu"), std::string::npos);
  EXPECT_EQ(unit_rows().size(), 4u);  // kept in memory

  boxes().clear();
  click(units().btn_save_all());
  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0].title, "บันทึก");
  EXPECT_FALSE(dialog_open());
  EXPECT_EQ(log_lines().back(), "บันทึก Telegram settings แล้ว");
}

}  // namespace
}  // namespace varnock::test
