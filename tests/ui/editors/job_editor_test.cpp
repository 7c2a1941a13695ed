// The job editor opened from the real main window, over config.json and the running scheduler.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/ui/editors/editors_fixture.h"

namespace varnock::test {
namespace {

using config::Json;
using Strings = std::vector<std::string>;

// Monday to Sunday, in the order of the editor's day boxes: index 2 is Wednesday in both.
const Strings ALL_DAYS = {"จันทร์", "อังคาร", "พุธ", "พฤหัสบดี", "ศุกร์", "เสาร์", "อาทิตย์"};

// The default target names "ER"; "ER" has a token and no chat id, "OPD" a chat id and no token,
// and one entry has no name.
Json document(Json jobs) {
  // The gaps force each value to be looked up separately: a job of "ER" gets its token "222:er"
  // from the entry but its chat id "-100" from the default target, and "OPD" the other way round.
  Json doc = document_with_jobs(std::move(jobs));
  doc["telegram"] = {{"unit", "ER"}, {"bot_token", "111:default"}, {"chat_id", "-100"}};
  doc["telegram_list"] = Json::parse(R"([
    {"unit": "ER", "bot_token": "222:er", "chat_id": ""},
    {"unit": "OPD", "bot_token": "", "chat_id": "-200"},
    {"unit": "", "bot_token": "333:blank", "chat_id": "-300"}])");
  return doc;
}

// A valid job with one time and a short query; the given fields replace or extend these. job({})
// passes null, which update() would reject, hence the check.
Json job(Json fields) {
  Json record = {{"name", "งาน"}, {"times", {"08:30"}}, {"sql", "SELECT 1"}};
  if (fields.is_object()) record.update(fields);
  return record;
}

Strings texts(const Json& array) {
  Strings out;
  for (const Json& item : array) out.push_back(item.get<std::string>());
  return out;
}

class JobEditorTest : public EditorsTest {
 protected:
  // Selects the row and opens it with the bar button, as a user would. The assertion names the
  // failure here if no editor came up.
  void edit_row(const std::string& id) {
    select_row(id);
    press(EDIT);
    ASSERT_NO_THROW(editor());
  }
  // Reports the days in the order of the boxes, whatever order the record has them in.
  Strings ticked_days() {
    Strings days;
    for (std::size_t i = 0; i < 7; ++i) {
      if (ticked(editor().day_vars()[i])) days.push_back(ALL_DAYS[i]);
    }
    return days;
  }
  // Closes the editor if the input is accepted; otherwise it stays open behind a message box.
  void save() { click(editor().btn_save()); }
  // The record at `position` as config.json holds it.
  static Json stored_job(std::size_t position) { return stored_file()["jobs"][position]; }
};

TEST_F(JobEditorTest, EditorOpensModalAndCentredWithEveryRowInOrder) {
  open_window(document(Json::array({job({{"name", "ยอด"}, {"enabled", false}})})));
  edit_row("0");
  ui::JobEditor& ed = editor();
  const std::string& w = ed.path();

  EXPECT_EQ(interp().call("wm", "title", w), "Edit Job");
  EXPECT_EQ(interp().call("wm", "resizable", w), "1 1");
  EXPECT_EQ(interp().call("wm", "transient", w), ".");
  EXPECT_EQ(interp().call("grab", "current"), w);
  EXPECT_EQ(interp().call(w, "cget", "-padx"), "10");
  // The size depends on the fonts in use, so it is measured, held to a minimum and used to work
  // out the centred position. At 640x560 that would be +480+220.
  const int width = std::stoi(interp().call("winfo", "width", w));
  const int height = std::stoi(interp().call("winfo", "height", w));
  EXPECT_GE(width, 640);
  EXPECT_GE(height, 560);
  EXPECT_EQ(interp().call("wm", "geometry", w),
            std::to_string(width) + "x" + std::to_string(height) + "+" +
                std::to_string((1600 - width) / 2) + "+" + std::to_string((1000 - height) / 2));

  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_EQ(interp().call(ed.day_boxes()[i], "cget", "-text"), ALL_DAYS[i]);
  EXPECT_EQ(interp().call(ed.everyday_box(), "cget", "-text"), "ทุกวัน");
  const Strings presets = {"08:30", "10:00", "12:30", "15:00", "16:00"};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(interp().call(ed.time_boxes()[i], "cget", "-text"), presets[i]);
  EXPECT_EQ(interp().call(ed.times_extra(), "cget", "-width"), "30");
  EXPECT_EQ(interp().call(ed.cmb_unit(), "cget", "-state"), "readonly");
  // The unit with no name is not offered.
  EXPECT_EQ(interp().call_list(ed.cmb_unit(), "cget", "-values"), (Strings{"ER", "OPD"}));
  EXPECT_EQ(interp().call(ed.bot_token(), "cget", "-show"), "*");
  EXPECT_EQ(interp().call(ed.chat_id(), "cget", "-show"), "");
  EXPECT_FALSE(ticked(ed.enabled_var()));
  EXPECT_EQ(interp().call(ed.enabled_box(), "cget", "-text"), "");
  EXPECT_EQ(interp().call(ed.txt_msg(), "cget", "-height"), "5");
  EXPECT_EQ(interp().call(ed.txt_msg(), "cget", "-wrap"), "word");
  EXPECT_EQ(interp().call(ed.txt_sql(), "cget", "-height"), "8");
  EXPECT_EQ(interp().call(ed.txt_sql(), "cget", "-wrap"), "none");
  EXPECT_EQ(interp().call(ed.attach_xlsx_box(), "cget", "-text"), "แนบไฟล์ Excel ทุกแถว");
  EXPECT_FALSE(ticked(ed.attach_xlsx_var()));
  EXPECT_EQ(interp().call(ed.cmb_chart(), "get"), "ไม่มี");
  // The chart box sits on the Excel box's row, to its right.
  EXPECT_GT(std::stoi(interp().call("winfo", "rootx", ed.cmb_chart())),
            std::stoi(interp().call("winfo", "rootx", ed.attach_xlsx_box())));
  // The two widgets may differ in height, so their tops need only lie within 12 pixels to count as
  // one row.
  EXPECT_LT(std::abs(std::stoi(interp().call("winfo", "rooty", ed.cmb_chart())) -
                     std::stoi(interp().call("winfo", "rooty", ed.attach_xlsx_box()))),
            12);
  EXPECT_EQ(interp().call(ed.btn_save(), "cget", "-text"), "บันทึก");
  EXPECT_EQ(interp().call(ed.btn_cancel(), "cget", "-text"), "ยกเลิก");

  // Rows top to bottom: name, days, times with the extra times after them, unit, token with the
  // chat id beside it, enabled, template, the Excel box, SQL, buttons.
  const auto top = [&](const std::string& widget) {
    return std::stoi(interp().call("winfo", "rooty", widget));
  };
  const auto left = [&](const std::string& widget) {
    return std::stoi(interp().call("winfo", "rootx", widget));
  };
  const Strings in_order = {
      ed.name(),        ed.day_boxes()[0], ed.time_boxes()[0],   ed.cmb_unit(), ed.bot_token(),
      ed.enabled_box(), ed.txt_msg(),      ed.attach_xlsx_box(), ed.txt_sql(),  ed.btn_save()};
  // Comparing each widget with the one before it is enough to prove the whole order.
  for (std::size_t i = 1; i < in_order.size(); ++i)
    EXPECT_LT(top(in_order[i - 1]), top(in_order[i])) << in_order[i];
  for (const auto& [first, beside] :
       {std::pair{ed.time_boxes()[4], ed.times_extra()}, std::pair{ed.bot_token(), ed.chat_id()}}) {
    // Beside means starting to the right of the first widget's right edge, with vertical extents
    // that overlap. The two checks below cover the overlap from above and below.
    EXPECT_GT(left(beside), left(first) + std::stoi(interp().call("winfo", "width", first)))
        << beside;
    EXPECT_GT(top(beside) + std::stoi(interp().call("winfo", "height", beside)), top(first))
        << beside;
    EXPECT_LT(top(beside), top(first) + std::stoi(interp().call("winfo", "height", first)))
        << beside;
  }
}

TEST_F(JobEditorTest, DaysOpenAsStoredAndSaveAsTicked) {
  struct Case {
    Json days;  // as stored; null: no "days" key
    Strings shown_ticked;
    bool every_day;
    Json saved;
  };
  // No days and an empty list both mean every day, which ticks the separate box and none of the
  // seven. All seven names stored stay seven names as long as that box is left alone.
  const std::vector<Case> cases = {
      {nullptr, {}, true, Json::array()},
      {Json::array(), {}, true, Json::array()},
      {ALL_DAYS, ALL_DAYS, false, ALL_DAYS},
      {{"จันทร์", "ศุกร์"}, {"จันทร์", "ศุกร์"}, false, {"จันทร์", "ศุกร์"}},
      // Abbreviations tick nothing, so saving unchanged means every day.
      {{"mon", "wed"}, {}, false, Json::array()},
  };
  Json jobs = Json::array();
  // A job without the "days" key needs its own branch, since {"days", null} would store a null
  // instead.
  for (const Case& c : cases) jobs.push_back(c.days.is_null() ? job({}) : job({{"days", c.days}}));
  open_window(document(jobs));

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // Row ids are job positions as text, so the case number serves as both.
    edit_row(std::to_string(i));
    EXPECT_EQ(ticked_days(), cases[i].shown_ticked);
    EXPECT_EQ(ticked(editor().everyday_var()), cases[i].every_day);
    save();
    EXPECT_FALSE(dialog_open());
    EXPECT_EQ(stored_job(i)["days"], cases[i].saved);
    // The main window joins the day names with commas, and shows its word for every day when the
    // list is empty.
    std::string shown;
    for (const Json& day : cases[i].saved)
      shown += (shown.empty() ? "" : ",") + day.get<std::string>();
    EXPECT_EQ(job_rows()[i][3], shown.empty() ? "ทุกวัน" : shown);
  }
}

TEST_F(JobEditorTest, EveryDayBoxAndDayBoxesFollowEachOther) {
  open_window(document(Json::array({job({{"days", {"พุธ"}}})})));
  edit_row("0");
  ui::JobEditor& ed = editor();

  // Ticking the box fills in all seven days, and the box then follows them: it goes off with the
  // first day removed and comes back with the last one restored.
  click(ed.everyday_box());
  EXPECT_EQ(ticked_days(), ALL_DAYS);
  EXPECT_TRUE(ticked(ed.everyday_var()));
  click(ed.day_boxes()[2]);  // untick Wednesday
  EXPECT_FALSE(ticked(ed.everyday_var()));
  click(ed.day_boxes()[2]);  // the last missing day
  EXPECT_TRUE(ticked(ed.everyday_var()));
  // Unticking it clears all seven again, so the click further down starts from an empty row.
  click(ed.everyday_box());
  EXPECT_TRUE(ticked_days().empty());

  // With the every-day box ticked the seven ticks are not stored.
  click(ed.everyday_box());
  save();
  EXPECT_EQ(stored_job(0)["days"], Json::array());
}

TEST_F(JobEditorTest, TimesAreThePresetsThenTheExtraFieldAsTyped) {
  open_window(document(Json::array({job({{"times", {"16:00", "7:5", "08:30", "*"}}})})));
  edit_row("0");
  ui::JobEditor& ed = editor();
  // "16:00" and "08:30" are presets, the last and the first box. The other two tokens go to the
  // extra field in their stored order, joined by a comma.
  EXPECT_TRUE(ticked(ed.time_vars()[0]));
  EXPECT_FALSE(ticked(ed.time_vars()[1]));
  EXPECT_TRUE(ticked(ed.time_vars()[4]));
  EXPECT_EQ(entry_text(ed.times_extra()), "7:5,*");

  struct Case {
    std::array<bool, 5> presets;
    const char* extra;
    Strings stored;
    Strings scheduled;  // the distinct tokens that get an entry
  };
  // Ticked presets come first in box order, then the extra tokens, trimmed and with empty ones
  // dropped: "17:45, 22:16,,*" adds three, not four.
  const std::vector<Case> cases = {
      {{true, false, false, true, false},
       "17:45, 22:16,,*",
       {"08:30", "15:00", "17:45", "22:16", "*"},
       {"08:30", "15:00", "17:45", "22:16", "*"}},
      // A preset also typed is stored twice and fires once.
      {{false, true, false, false, false}, "10:00", {"10:00", "10:00"}, {"10:00"}},
      // Stored as typed, not rewritten.
      {{false, false, false, false, false}, " 7:5 ", {"7:5"}, {"7:5"}},
      {{false, false, false, false, false}, "๐๘:๓๐", {"๐๘:๓๐"}, {"๐๘:๓๐"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // The first round uses the editor opened above; each save closes it, so later rounds open it
    // again.
    if (i > 0) edit_row("0");
    // Sets every box outright instead of clicking, because a click would flip whatever the
    // previous round had stored.
    for (std::size_t t = 0; t < 5; ++t)
      interp().set_bool(editor().time_vars()[t], cases[i].presets[t]);
    type(editor().times_extra(), cases[i].extra);
    save();
    ASSERT_FALSE(dialog_open());
    EXPECT_EQ(texts(stored_job(0)["times"]), cases[i].stored);
    EXPECT_EQ(texts((*app().cfg.jobs()[0])["times"]), cases[i].stored);
    // The record is fetched from cfg after the save, since saving puts a new one in place and the
    // keys are built from it.
    EXPECT_EQ(schedule_keys(), keys_for(app().cfg.jobs()[0], cases[i].scheduled));
  }
}

TEST_F(JobEditorTest, SaveRefusesInOrderAndKeepsEverythingAsTyped) {
  open_window(document(Json::array({job({{"name", "เดิม"}})})));
  // File and schedule are noted before the editor opens and compared after all the refusals, so no
  // attempt may have leaked through.
  const std::string before = file_bytes();
  const std::set<std::string> keys_before = schedule_keys();
  edit_row("0");
  ui::JobEditor& ed = editor();

  struct Case {
    bool preset;  // 08:30
    const char* extra;
    const char* sql;
    const char* message;
  };
  // Times are checked before SQL: "24:00" with an empty query gets the complaint about the time.
  // The last row passes with "7:5", so single digits are valid and only then is the blank query
  // reported.
  const std::vector<Case> cases = {
      // Nothing ticked or typed and no SQL: only the first complaint.
      {false, "", "  \n", "กรุณาเลือก/ระบุเวลาอย่างน้อย 1 รายการ (หรือ * ทุก 1 นาที)"},
      {false, " , ,", "SELECT 1", "กรุณาเลือก/ระบุเวลาอย่างน้อย 1 รายการ (หรือ * ทุก 1 นาที)"},
      {true, "24:00", "", "รูปแบบเวลาไม่ถูกต้อง (ใช้ HH:MM หรือ * คั่นด้วยคอมมา)"},
      {true, "8:30:00", "SELECT 1", "รูปแบบเวลาไม่ถูกต้อง (ใช้ HH:MM หรือ * คั่นด้วยคอมมา)"},
      {false, "8h30", "SELECT 1", "รูปแบบเวลาไม่ถูกต้อง (ใช้ HH:MM หรือ * คั่นด้วยคอมมา)"},
      {true, "7:5", " \n\t", "กรุณาใส่ SQL Script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // Without this the boxes of earlier rounds would still be counted.
    boxes().clear();
    interp().set_bool(ed.time_vars()[0], c.preset);
    type(ed.times_extra(), c.extra);
    type_into(ed.txt_sql(), c.sql);
    save();
    ASSERT_EQ(boxes().calls().size(), 1u);
    EXPECT_EQ(boxes().calls()[0],
              (RecordedMessageBox{"ok", "error", "บันทึกงาน", c.message, ed.path()}));
    ASSERT_TRUE(dialog_open());
    // A refusal must not tidy the fields: the commas and blanks the user typed are still there to
    // be corrected.
    EXPECT_EQ(entry_text(ed.times_extra()), c.extra);
    EXPECT_EQ(text_of(ed.txt_sql()), c.sql);
  }
  EXPECT_EQ(file_bytes(), before);
  EXPECT_EQ(schedule_keys(), keys_before);
  EXPECT_EQ(job_rows()[0][2], "เดิม");
}

TEST_F(JobEditorTest, AddingAppendsSavesReschedulesAndLogs) {
  open_window(document(Json::array({job({{"name", "มีอยู่"}})})));
  press(ADD);
  ui::JobEditor& ed = editor();
  EXPECT_EQ(interp().call("wm", "title", ed.path()), "เพิ่ม");
  // A new job starts with the default unit, its values, every day and enabled.
  EXPECT_EQ(interp().call(ed.cmb_unit(), "get"), "ER");
  // The unit's own token, but the default target's chat id, because the "ER" entry has none.
  EXPECT_EQ(entry_text(ed.bot_token()), "222:er");
  EXPECT_EQ(entry_text(ed.chat_id()), "-100");
  EXPECT_TRUE(ticked(ed.everyday_var()));
  EXPECT_TRUE(ticked(ed.enabled_var()));
  EXPECT_EQ(entry_text(ed.name()), "");
  EXPECT_EQ(entry_text(ed.times_extra()), "");

  // The third preset, 12:30.
  click(ed.time_boxes()[2]);
  type_into(ed.txt_sql(), "SELECT 2\n");
  // Blank lines and spaces around the message are trimmed, while the line break inside it stays.
  type_into(ed.txt_msg(), "\n  หัว\n{x}\n\n");
  save();
  ASSERT_FALSE(dialog_open());

  ASSERT_EQ(app().cfg.jobs().size(), 2u);
  // A blank name is replaced by a fixed text, and the ticked every-day box is stored as an empty
  // list.
  const Json expected = Json::parse(R"({"name": "งานไม่มีชื่อ", "days": [], "times": ["12:30"],
      "bot_token": "222:er", "chat_id": "-100", "unit": "ER", "enabled": true,
      "message": "หัว\n{x}", "sql": "SELECT 2"})");
  EXPECT_EQ(*app().cfg.jobs()[1], expected);
  EXPECT_EQ(loaded_file().jobs()[1]->dump(), expected.dump());  // key order as built
  // The stored file has the token sealed, and the line above reads it in plain form because the
  // loader opens it.
  EXPECT_TRUE(stored_job(1)["bot_token"].get<std::string>().starts_with("enc$"));
  EXPECT_EQ(job_rows().size(), 2u);
  EXPECT_EQ(job_rows()[1], (Strings{"2", "ER", "งานไม่มีชื่อ", "ทุกวัน", "12:30", "✓", ""}));
  EXPECT_TRUE(selected_ids().empty());

  const Strings lines = log_lines();
  // Needed before the next line, which steps back four entries from the end of the log.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(Strings(lines.end() - 4, lines.end()),
            (Strings{"ตั้งตาราง: มีอยู่ -> 08:30 ทุกวัน", "ตั้งตาราง: งานไม่มีชื่อ -> 12:30 ทุกวัน",
                     "รีสเกดูลใหม่แล้ว", "เพิ่มงาน: งานไม่มีชื่อ"}));
  // The existing job must keep its entry: a save sets up the schedule for the whole list, not just
  // for the new job.
  std::set<std::string> keys = keys_for(app().cfg.jobs()[0], {"08:30"});
  keys.merge(keys_for(app().cfg.jobs()[1], {"12:30"}));
  EXPECT_EQ(schedule_keys(), keys);
}

TEST_F(JobEditorTest, EditingKeepsTheRecordsOwnTargetAndTheKeysTheEditorDoesNotShow) {
  // The second record has keys in an unusual order, two that the editor has no field for, and a
  // token and chat id that differ from those of its unit.
  open_window(document(Json::array({
      job({{"name", "อื่น"}}),
      Json::parse(R"({"note": "hand-made", "name": "เก่า", "skip_when_empty": false,
                      "times": ["10:00"], "unit": "OPD", "bot_token": "999:own",
                      "chat_id": "-999", "message": "ข้อความ", "sql": "SELECT 3"})"),
  })));
  // Holds on to the old record, so the test can show that it was replaced and not changed in
  // place: anything still using it keeps seeing the old job.
  const config::JobRecord old_record = app().cfg.jobs()[1];
  edit_row("1");
  // The record's own token and chat id, not its unit's: saving must not send it elsewhere.
  EXPECT_EQ(entry_text(editor().bot_token()), "999:own");
  EXPECT_EQ(entry_text(editor().chat_id()), "-999");
  type(editor().name(), "  ใหม่  ");
  type_into(editor().txt_sql(), "SELECT 4");
  save();
  ASSERT_FALSE(dialog_open());

  const config::JobRecord record = app().cfg.jobs()[1];
  EXPECT_NE(record, old_record);  // a new object in the old one's place
  EXPECT_EQ((*old_record)["name"], "เก่า");
  // Read without the loader, to see the order of the keys as they stand in the file.
  const Json in_file = stored_job(1);
  Strings keys;
  for (const auto& [key, value] : in_file.items()) keys.push_back(key);
  // The nine fields in their order, then the keys the editor does not show, in the record's order.
  EXPECT_EQ(keys, (Strings{"name", "days", "times", "bot_token", "chat_id", "unit", "enabled",
                           "message", "sql", "note", "skip_when_empty"}));
  const Json stored = *loaded_file().jobs()[1];
  EXPECT_EQ(stored["name"], "ใหม่");
  EXPECT_EQ(stored["bot_token"], "999:own");
  EXPECT_EQ(stored["chat_id"], "-999");
  EXPECT_EQ(stored["note"], "hand-made");
  EXPECT_EQ(stored["skip_when_empty"], false);
  EXPECT_EQ(stored["unit"], "OPD");
  // The record had no "enabled" key; it counts as on, and the save writes that out.
  EXPECT_EQ(stored["enabled"], true);

  EXPECT_EQ(log_lines().back(), "Edit Job: ใหม่");
  // The main window's message and SQL panes must show the edited job again, not the text from
  // before.
  EXPECT_EQ(text_of(app().txt_msg), "ข้อความ");
  EXPECT_EQ(text_of(app().txt_sql), "SELECT 4");
  std::set<std::string> expected = keys_for(app().cfg.jobs()[0], {"08:30"});
  expected.merge(keys_for(record, {"10:00"}));
  EXPECT_EQ(schedule_keys(), expected);
}

TEST_F(JobEditorTest, AFieldShownFromTheUnitOrDefaultIsSavedAsTheRecordHadIt) {
  // Each row: the record's own token and chat id, what is typed into the fields (empty = left
  // as shown), and what the file holds after "บันทึก". "OPD" gives a chat id only, so the
  // token field shows the default target's.
  struct Case {
    const char* own_token;
    const char* own_chat;
    const char* typed_token;
    const char* typed_chat;
    const char* saved_token;
    const char* saved_chat;
  };
  // In the first two rows the default target's token is shown but an empty one is saved; a stored
  // copy would tie the job to that value even if the default changed later. In the third, typing
  // makes the token the job's own.
  constexpr Case CASES[] = {
      {"", "-999", "", "", "", "-999"},                    // own chat id, no token
      {"", "", "", "", "", ""},                            // neither: both stay the unit's
      {"", "-999", "777:typed", "", "777:typed", "-999"},  // a token typed in is the record's
      {"999:own", "", "", "-55", "999:own", "-55"},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.own_token) + " " + c.own_chat);
    // Each row starts from a new window and file, closed again at the end of the round, so no
    // record carries over.
    open_window(document(Json::array(
        {job({{"unit", "OPD"}, {"bot_token", c.own_token}, {"chat_id", c.own_chat}})})));
    edit_row("0");
    // A non-empty own value wins; otherwise the token comes from the default target and the chat
    // id from the "OPD" entry.
    EXPECT_EQ(entry_text(editor().bot_token()), *c.own_token ? c.own_token : "111:default");
    EXPECT_EQ(entry_text(editor().chat_id()), *c.own_chat ? c.own_chat : "-200");
    // Fields with nothing to type are not touched at all. Emptying them would be an edit, which is
    // a different case.
    if (*c.typed_token) type(editor().bot_token(), c.typed_token);
    if (*c.typed_chat) type(editor().chat_id(), c.typed_chat);
    save();
    ASSERT_FALSE(dialog_open());
    const Json stored = *loaded_file().jobs()[0];
    EXPECT_EQ(stored["bot_token"], c.saved_token);
    EXPECT_EQ(stored["chat_id"], c.saved_chat);
    close_window();
  }
}

TEST_F(JobEditorTest, TheExcelBoxIsSavedAfterTheNineFieldsAndShownAgain) {
  open_window(document(Json::array({job({{"name", "รายชื่อผู้ป่วย"}})})));
  edit_row("0");
  EXPECT_FALSE(ticked(editor().attach_xlsx_var()));
  click(editor().attach_xlsx_box());
  save();
  ASSERT_FALSE(dialog_open());
  const Json in_file = stored_job(0);
  Strings keys;
  for (const auto& [key, value] : in_file.items()) keys.push_back(key);
  // "attach_xlsx" is written only when ticked, so a job that never used it keeps just the nine
  // fields.
  EXPECT_EQ(keys, (Strings{"name", "days", "times", "bot_token", "chat_id", "unit", "enabled",
                           "message", "sql", "attach_xlsx"}));
  EXPECT_EQ(in_file["attach_xlsx"], true);

  // Shown ticked again; unticked, the key is gone (absent is off).
  edit_row("0");
  EXPECT_TRUE(ticked(editor().attach_xlsx_var()));
  click(editor().attach_xlsx_box());
  save();
  ASSERT_FALSE(dialog_open());
  // Absence is checked in the file itself, as a stored false would also open unticked.
  EXPECT_FALSE(stored_job(0).contains("attach_xlsx"));
}

TEST_F(JobEditorTest, TheChartBoxShowsTheStoredKindAndSavesItAfterTheExcelBox) {
  struct Case {
    Json stored;         // "chart" as stored; null: no key
    const char* shown;   // the box at opening
    const char* choose;  // what the operator picks; null: left as shown
    Json saved;          // "chart" in the file; null: no key
  };
  // Choosing the entry for no chart removes the key, while "none" or "pie" left alone is written
  // back. Both show the same text, so the save has to tell an untouched box from a changed one.
  const Case cases[] = {
      {nullptr, "ไม่มี", "แท่ง", "bar"},
      {"bar", "แท่ง", "เส้น", "line"},
      {"line", "เส้น", "ไม่มี", nullptr},
      {"line", "เส้น", nullptr, "line"},
      // Left as shown, an unknown kind (a newer version's) and "none" stay as stored.
      {"pie", "ไม่มี", nullptr, "pie"},
      {"none", "ไม่มี", nullptr, "none"},
      {"pie", "ไม่มี", "แท่ง", "bar"},
  };
  for (const auto& c : cases) {
    // The extra key the editor does not show marks the end of the record: "chart" must come out
    // before it.
    Json record = job({{"skip_when_empty", false}});
    if (!c.stored.is_null()) record["chart"] = c.stored;
    open_window(document(Json::array({record})));
    edit_row("0");
    const std::string box = editor().cmb_chart();
    EXPECT_EQ(interp().call_list(box, "cget", "-values"), (Strings{"ไม่มี", "แท่ง", "เส้น"}));
    EXPECT_EQ(interp().call(box, "get"), c.shown) << c.stored.dump();
    // No selection event is sent here, so the choice must be picked up from the box when saving.
    if (c.choose != nullptr) interp().call(box, "set", c.choose);
    // Ticked in every round, so that "attach_xlsx" is present and the place of "chart" right after
    // it can be checked.
    click(editor().attach_xlsx_box());
    save();
    ASSERT_FALSE(dialog_open());
    const Json in_file = stored_job(0);
    Strings keys;
    for (const auto& [key, value] : in_file.items()) keys.push_back(key);
    Strings expected_keys = {"name", "days",    "times",   "bot_token", "chat_id",
                             "unit", "enabled", "message", "sql",       "attach_xlsx"};
    if (!c.saved.is_null()) expected_keys.push_back("chart");
    expected_keys.push_back("skip_when_empty");  // not shown, kept after them
    EXPECT_EQ(keys, expected_keys) << c.stored.dump();
    // value() gives null for a missing key, which matches the null that stands for no key in the
    // table.
    EXPECT_EQ(in_file.value("chart", Json()), c.saved) << c.stored.dump();
    close_window();
  }
}

TEST_F(JobEditorTest, UnitChoiceFillsTokenAndChatIdEachFallingBackOnItsOwn) {
  open_window(document(Json::array({
      job({{"unit", "ER"}, {"bot_token", "999:own"}, {"chat_id", "-999"}}),
      job({{"unit", "gone"}}),
  })));
  edit_row("0");
  ui::JobEditor& ed = editor();
  EXPECT_EQ(interp().call(ed.cmb_unit(), "get"), "ER");
  // The record's own values are shown; choosing a unit replaces them with the unit's.
  EXPECT_EQ(entry_text(ed.bot_token()), "999:own");
  EXPECT_EQ(entry_text(ed.chat_id()), "-999");
  // Choosing the unit that is already shown counts as a choice too: "999:own" and "-999" give way
  // to "222:er" and the default "-100".
  choose_unit("ER");
  EXPECT_EQ(entry_text(ed.bot_token()), "222:er");
  EXPECT_EQ(entry_text(ed.chat_id()), "-100");

  // The mirror case: "OPD" has no token, so the default one is filled in beside its own chat id.
  choose_unit("OPD");
  EXPECT_EQ(entry_text(ed.bot_token()), "111:default");
  EXPECT_EQ(entry_text(ed.chat_id()), "-200");
  save();
  const Json first = *loaded_file().jobs()[0];
  EXPECT_EQ(first["unit"], "OPD");
  // After a choice the filled-in values become the record's own, even the token that came from the
  // default target. Values merely shown at opening are not stored.
  EXPECT_EQ(first["bot_token"], "111:default");
  EXPECT_EQ(first["chat_id"], "-200");

  // A unit that no entry has: the default unit is preselected.
  edit_row("1");
  EXPECT_EQ(interp().call(editor().cmb_unit(), "get"), "ER");
  click(editor().btn_cancel());

  // Neither the record's unit nor the default unit is offered: nothing is chosen.
  app().cfg.root()["telegram"]["unit"] = "ไม่มี";
  // The default unit was changed in memory only, and an editor opened now already goes by it.
  edit_row("1");
  EXPECT_EQ(interp().call(editor().cmb_unit(), "get"), "");
  // The entry with no name takes part then, as it does in a run.
  EXPECT_EQ(entry_text(editor().bot_token()), "333:blank");
  EXPECT_EQ(entry_text(editor().chat_id()), "-300");
  type(editor().bot_token(), "444:typed");
  save();
  // With nothing chosen, the job is stored with an empty unit and the typed token.
  EXPECT_EQ((*app().cfg.jobs()[1])["unit"], "");
  EXPECT_EQ((*app().cfg.jobs()[1])["bot_token"], "444:typed");
}

TEST_F(JobEditorTest, CancelOrCloseChangesNothing) {
  open_window(document(Json::array({job({{"name", "คงเดิม"}, {"skip_when_empty", false}})})));
  const std::string bytes = file_bytes();
  // Keeps both the record object and a copy of its content: the first shows a replacement, the
  // second a change in place.
  const config::JobRecord record = app().cfg.jobs()[0];
  const Json content = *record;
  const auto rows = job_rows();
  const std::set<std::string> keys = schedule_keys();

  // Both ways out must behave alike: the cancel button first, then the close button.
  for (bool by_title_bar : {false, true}) {
    SCOPED_TRACE(by_title_bar);
    edit_row("0");
    // Noted after the editor is open, so the comparison below covers just the edits and the
    // closing.
    const Strings lines = log_lines();
    type(editor().name(), "เปลี่ยน");
    click(editor().everyday_box());
    click(editor().time_boxes()[3]);
    type_into(editor().txt_msg(), "อื่น");
    if (by_title_bar) {
      // What the window manager does for the close button of a window with no handler of its own.
      EXPECT_EQ(interp().call("wm", "protocol", editor().path(), "WM_DELETE_WINDOW"), "");
      interp().call("destroy", editor().path());
      update();
    } else {
      click(editor().btn_cancel());
    }
    EXPECT_FALSE(dialog_open());
    // A grab left behind would keep the main window from taking input.
    EXPECT_EQ(interp().call("grab", "current"), "");
    EXPECT_EQ(file_bytes(), bytes);
    EXPECT_EQ(app().cfg.jobs()[0], record);
    EXPECT_EQ(*record, content);
    EXPECT_EQ(job_rows(), rows);
    EXPECT_EQ(log_lines(), lines);
    EXPECT_EQ(schedule_keys(), keys);
  }
}

TEST_F(JobEditorTest, ThaiAndEmojiRoundTripUnchanged) {
  // Covers characters outside the basic plane, joined emoji, a flag, Thai combining marks and
  // Tcl's special characters. In this raw string the double backslash gives a literal backslash
  // and "n" in the message, while the single one gives a line break; the two must not be mixed up.
  const Json original = Json::parse(R"({"name": "📊 ยอดผู้ป่วยที่ค้าง 🏥",
      "days": ["พฤหัสบดี"], "times": ["16:00", "๐๗:๐๕"], "unit": "🏥 หอผู้ป่วย",
      "message": "📊 รายงาน\\n{ชื่อ} ✅ 👩‍⚕️\n  ต่อ 🇹🇭", "sql": "SELECT 'ผู้ป่วย 👩‍⚕️ ที่' AS ชื่อ -- {x} [exec y]"})");
  Json doc = document(Json::array({original}));
  // The emoji unit must exist in the list, or the box would fall back to the default unit and the
  // save would change the job.
  doc["telegram_list"].push_back(
      {{"unit", "🏥 หอผู้ป่วย"}, {"bot_token", "555:ward"}, {"chat_id", "-555"}});
  open_window(doc);
  edit_row("0");
  ui::JobEditor& ed = editor();
  EXPECT_EQ(entry_text(ed.name()), original["name"]);
  EXPECT_EQ(text_of(ed.txt_msg()), original["message"]);
  EXPECT_EQ(text_of(ed.txt_sql()), original["sql"]);
  EXPECT_EQ(interp().call(ed.cmb_unit(), "get"), original["unit"]);
  // In Thai digits the time matches no preset, so it goes to the extra field, while "16:00" ticks
  // its box.
  EXPECT_EQ(entry_text(ed.times_extra()), "๐๗:๐๕");
  save();

  const Json stored = stored_job(0);
  // Token and chat id are left out of this loop because the original has neither; the token is
  // checked below.
  for (const char* key : {"name", "days", "times", "unit", "message", "sql"}) {
    EXPECT_EQ(stored[key], original[key]) << key;
  }
  // Shown from the unit, left as shown: the job still has none of its own.
  EXPECT_EQ((*loaded_file().jobs()[0])["bot_token"], "");
  EXPECT_EQ(log_lines().back(), "Edit Job: 📊 ยอดผู้ป่วยที่ค้าง 🏥");
  EXPECT_EQ(schedule_keys(), keys_for(app().cfg.jobs()[0], {"16:00", "๐๗:๐๕"}));
}

TEST_F(JobEditorTest, DisabledJobsKeepTheirFlagAndGetNoEntries) {
  // A number instead of a boolean: 0 counts as off, and the save turns it into false.
  open_window(document(Json::array({job({{"enabled", 0}})})));
  EXPECT_TRUE(schedule_keys().empty());
  edit_row("0");
  EXPECT_FALSE(ticked(editor().enabled_var()));
  save();
  EXPECT_EQ(stored_job(0)["enabled"], false);
  // The column with the tick mark stays empty for a disabled job.
  EXPECT_EQ(job_rows()[0][5], "");
  EXPECT_TRUE(schedule_keys().empty());

  edit_row("0");
  click(editor().enabled_box());
  save();
  EXPECT_EQ(stored_job(0)["enabled"], true);
  // Enabling is enough to bring the entry back; the stored time was kept all along.
  EXPECT_EQ(schedule_keys(), keys_for(app().cfg.jobs()[0], {"08:30"}));
}

TEST_F(JobEditorTest, EditWithoutSelectionAsksForOne) {
  // There is a job in the list but no row is selected, so the message is about the selection and
  // not about an empty list.
  open_window(document(Json::array({job({})})));
  press(EDIT);
  EXPECT_FALSE(dialog_open());
  ASSERT_EQ(boxes().calls().size(), 1u);
  EXPECT_EQ(boxes().calls()[0],
            (RecordedMessageBox{"ok", "info", "Edit Job", "กรุณาเลือกงานก่อน", ""}));
}

TEST_F(JobEditorTest, FailedSaveAfterAnEditIsLoggedAndTheEditKept) {
  open_window(document(Json::array({job({{"name", "ก"}})})));
  // A folder where config.json should be: the save cannot replace it.
  std::filesystem::remove(config_path());
  // The content inside makes sure the folder cannot simply be swapped for the new file.
  std::filesystem::create_directories(config_path() / "blocker");
  edit_row("0");
  type(editor().name(), "ข");
  save();
  const Strings lines = log_lines();
  ASSERT_GE(lines.size(), 2u);
  // The edit is logged first and the warning after it, so the log shows that the change was made
  // and only the writing failed.
  EXPECT_EQ(lines[lines.size() - 2], "Edit Job: ข");
  EXPECT_TRUE(lines.back().starts_with("คำเตือน: ")) << lines.back();
  // The edit is not rolled back: the document and the list both show the new name.
  EXPECT_EQ((*app().cfg.jobs()[0])["name"], "ข");
  EXPECT_EQ(job_rows()[0][2], "ข");
}

}  // namespace
}  // namespace varnock::test
