/*
 * Covers the path of a job record from the editor's fields to the stored JSON and on to the cells
 * of the job table. The first tests settle the small rules that path rests on: weekday names,
 * on/off flags, time tokens and comma-separated lists. The later ones build whole records from
 * editor fields and read records back, including hand-edited ones with values of the wrong type,
 * which must give some text and not throw.
 */
#include "jobs/job_record.h"

#include <gtest/gtest.h>

namespace varnock::jobs {
namespace {

using config::Json;

TEST(WeekdayVocabulary, MapsThaiNamesAndAbbreviationsToAbbreviations) {
  const auto& map = days_map();
  // Seven Thai names and seven abbreviations; the abbreviations map to themselves, so a record may
  // hold either form.
  EXPECT_EQ(map.size(), 14u);
  EXPECT_EQ(WEEKDAYS.front(), "จันทร์");
  EXPECT_EQ(WEEKDAYS.back(), "อาทิตย์");
  EXPECT_EQ(map.at("จันทร์"), "mon");
  EXPECT_EQ(map.at("พฤหัสบดี"), "thu");
  EXPECT_EQ(map.at("อาทิตย์"), "sun");
  EXPECT_EQ(map.at("wed"), "wed");
  EXPECT_EQ(map.count("Mon"), 0u);  // matched exactly
  EXPECT_EQ(PRESET_TIMES[0], "08:30");
  EXPECT_EQ(PRESET_TIMES[4], "16:00");
}

TEST(FlagRule, OffValuesAndAbsentIsOn) {
  const struct {
    const char* json;
    bool on;
  } cases[] = {
      {"false", false}, {"null", false},  {"0", false},  {"0.0", false},
      {"-0.0", false},  {"\"\"", false},  {"[]", false}, {"{}", false},
      {"true", true},   {"1", true},      {"-1", true},  {"0.5", true},
      {"\"0\"", true},  {"\"no\"", true}, {"[0]", true}, {"{\"a\":0}", true},
  };
  // Each value is judged twice, bare and as the member of a record, so the two functions can't
  // drift apart.
  for (const auto& c : cases) {
    const Json value = Json::parse(c.json);
    EXPECT_EQ(json_flag_is_on(value), c.on) << c.json;
    EXPECT_EQ(flag_is_on(Json{{"enabled", value}}, "enabled"), c.on) << c.json;
  }
  // An absent flag is on, whereas a flag present as null is off.
  EXPECT_TRUE(flag_is_on(Json::object(), "enabled"));
  EXPECT_TRUE(flag_is_on(Json::array(), "enabled"));  // a record that is no object has no flags
}

TEST(TimeTokens, ValidAndInvalidTokens) {
  // The accepted spellings are wider than HH:MM: Thai digits, blanks around the parts, a plus sign
  // and a single underscore between digits all pass. "-0:30" passes because minus zero is still
  // hour 0, while "-1:30" is out of range. The twenty-digit hour must be refused and not wrap
  // round into a valid one.
  const struct {
    const char* token;
    std::optional<std::pair<int, int>> hm;
  } cases[] = {
      {"08:30", std::pair{8, 30}}, {"8:05", std::pair{8, 5}},
      {"08:5", std::pair{8, 5}},   {"008:05", std::pair{8, 5}},
      {"๐๘:๓๐", std::pair{8, 30}}, {"8 : 30", std::pair{8, 30}},
      {"+8:30", std::pair{8, 30}}, {"0_8:30", std::pair{8, 30}},
      {"-0:30", std::pair{0, 30}}, {"23:59", std::pair{23, 59}},
      {"0:0", std::pair{0, 0}},    {"\t8:30\u3000", std::pair{8, 30}},
      {"24:00", std::nullopt},     {"23:60", std::nullopt},
      {"8", std::nullopt},         {"8:30:00", std::nullopt},
      {"8h30", std::nullopt},      {":30", std::nullopt},
      {"", std::nullopt},          {"*", std::nullopt},
      {"-1:30", std::nullopt},     {"8:-1", std::nullopt},
      {"0__8:30", std::nullopt},   {"_8:30", std::nullopt},
      {"8:", std::nullopt},        {"99999999999999999999:00", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_hm_token(c.token), c.hm) << c.token;
}

TEST(TimeTokens, ValidateTimesAcceptsStarAndHmOnly) {
  // An empty list is valid, but a list holding an empty token is not.
  EXPECT_TRUE(_validate_times({}));
  EXPECT_TRUE(_validate_times({"*", "08:30", "๑๗:๔๕"}));
  EXPECT_FALSE(_validate_times({"08:30", "24:00"}));
  EXPECT_FALSE(_validate_times({"**"}));
  EXPECT_FALSE(_validate_times({""}));
}

TEST(ParseList, SplitsTrimsAndDropsEmptyPieces) {
  EXPECT_EQ(_parse_list("17:45,22:16"), (std::vector<std::string>{"17:45", "22:16"}));
  // U+00A0 counts as a blank, so the piece made only of it vanishes like the empty one before it.
  // Line breaks and tabs are trimmed too.
  EXPECT_EQ(_parse_list(" 8:00 ,, \u00a0,\n9:00\t,"), (std::vector<std::string>{"8:00", "9:00"}));
  EXPECT_EQ(_parse_list(""), std::vector<std::string>{});
  EXPECT_EQ(_parse_list("a\u200b"), std::vector<std::string>{"a\u200b"});  // U+200B is kept
}

TEST(JobEditorRecord, HasNineKeysInOrderWithTrimmedTexts) {
  JobEditorFields fields;
  fields.name = "  ยอดผู้ป่วย \n";
  // The ticks follow the order of WEEKDAYS: positions 0, 2 and 6 give จันทร์, พุธ and อาทิตย์.
  fields.ticked_days = {true, false, true, false, false, false, true};
  fields.ticked_times = {true, false, false, false, true};
  // Extra times are appended after the ticked presets 08:30 and 16:00 without removing duplicates,
  // so 08:30 stands twice in the record.
  fields.extra_times = "17:45, 08:30";
  fields.bot_token = " 123:abc ";
  fields.chat_id = " -100 ";
  fields.unit = " ward ";
  fields.enabled = false;
  // Only the outer line break is trimmed; the one between header and row template carries meaning
  // and must stay.
  fields.message = "รายงาน\n{name}\n";
  fields.sql = " SELECT 1 \n";
  const Json record = build_job_record(fields);
  EXPECT_EQ(record.dump(),
            Json::parse(R"({"name":"ยอดผู้ป่วย","days":["จันทร์","พุธ","อาทิตย์"],)"
                        R"("times":["08:30","16:00","17:45","08:30"],"bot_token":"123:abc",)"
                        R"("chat_id":"-100","unit":"ward","enabled":false,)"
                        R"("message":"รายงาน\n{name}","sql":"SELECT 1"})")
                .dump());
}

TEST(JobEditorRecord, EmptyNameAndEveryDay) {
  JobEditorFields fields;
  fields.name = " \t";
  // The every-day choice overrides ticked days: the list is stored empty, which the job table
  // shows as ทุกวัน.
  fields.every_day = true;
  fields.ticked_days = {true, true, false, false, false, false, false};
  const Json record = build_job_record(fields);
  // A name that is empty after trimming is replaced by a fixed placeholder name.
  EXPECT_EQ(record["name"], "งานไม่มีชื่อ");
  EXPECT_EQ(record["days"], Json::array());
  EXPECT_EQ(record["times"], Json::array());
  EXPECT_EQ(record["unit"], "");
  EXPECT_EQ(record["enabled"], true);
}

TEST(JobTableRow, CellTexts) {
  // Its unit fills the cell when the record's own unit is absent, null or empty.
  const Json telegram = {{"unit", "ศูนย์คอม"}, {"bot_token", "x"}, {"chat_id", "y"}};
  const struct {
    const char* record;
    JobRowCells cells;
  } cases[] = {
      {R"({"name":"a","days":[],"times":["08:30"],"unit":"ward"})",
       {"1", "ward", "a", "ทุกวัน", "08:30", "✓"}},
      {R"({"name":"b","days":["mon","wed"],"times":["*","8:5"],"enabled":false})",
       {"1", "ศูนย์คอม", "b", "mon,wed", "*,8:5", ""}},
      {R"({"unit":null,"days":null,"enabled":1})", {"1", "ศูนย์คอม", "", "ทุกวัน", "", "✓"}},
      {R"({"unit":"","enabled":"","days":["จันทร์","ศุกร์"]})",
       {"1", "ศูนย์คอม", "", "จันทร์,ศุกร์", "", ""}},
      // Hand-edited records: elements that are no text show as JSON, a lone text as itself.
      {R"({"name":5,"days":"mon","times":[8,"9:00",null]})",
       {"1", "ศูนย์คอม", "5", "mon", "8,9:00,null", "✓"}},
      {R"({"days":{"x":1},"times":"08:30"})", {"1", "ศูนย์คอม", "", "{\"x\":1}", "08:30", "✓"}},
      {R"(["not","an","object"])", {"1", "ศูนย์คอม", "", "ทุกวัน", "", "✓"}},
  };
  // Fields are compared one by one so that a failure names the cell as well as the record.
  for (const auto& c : cases) {
    const JobRowCells cells = job_row_cells(0, Json::parse(c.record), telegram);
    EXPECT_EQ(cells.no, c.cells.no) << c.record;
    EXPECT_EQ(cells.unit, c.cells.unit) << c.record;
    EXPECT_EQ(cells.name, c.cells.name) << c.record;
    EXPECT_EQ(cells.days, c.cells.days) << c.record;
    EXPECT_EQ(cells.times, c.cells.times) << c.record;
    EXPECT_EQ(cells.enabled, c.cells.enabled) << c.record;
  }
  // Indexes count from zero and the table from one, so 41 is shown as "42".
  EXPECT_EQ(job_row_cells(41, Json::object(), Json::object()).no, "42");
  EXPECT_EQ(job_row_cells(0, Json::object(), Json::object()).unit, "");
  // A null default section is as harmless as an empty one: the unit cell is just empty.
  EXPECT_EQ(job_row_cells(0, Json::object(), Json()).unit, "");
}

TEST(RecordTextList, ReadsOddValuesWithoutThrowing) {
  // The empty text and 0 give an empty list, while other lone values give one element: 3 becomes
  // "3". Within a list, elements that are not text appear as their JSON, so [2] becomes "[2]".
  const Json record = Json::parse(R"({"a":["x",1,true,[2]],"b":"",  "c":0, "d":"t", "e":3})");
  EXPECT_EQ(record_text_list(record, "a"), (std::vector<std::string>{"x", "1", "true", "[2]"}));
  EXPECT_TRUE(record_text_list(record, "b").empty());
  EXPECT_TRUE(record_text_list(record, "c").empty());
  EXPECT_EQ(record_text_list(record, "d"), std::vector<std::string>{"t"});
  EXPECT_EQ(record_text_list(record, "e"), std::vector<std::string>{"3"});
  EXPECT_TRUE(record_text_list(record, "missing").empty());
  EXPECT_TRUE(record_text_list(Json(), "a").empty());
}

}  // namespace
}  // namespace varnock::jobs
