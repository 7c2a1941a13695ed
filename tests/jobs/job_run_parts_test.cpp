// The job run's pieces that need no server: the UI thread's snapshot, the delivery target chain,
// the line-break escapes and the "▶️TG" rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/job_run.h"
#include "jobs/job_run_snapshot.h"
#include "jobs/job_run_target.h"
#include "jobs/run_queue.h"

namespace varnock::jobs {
namespace {

using config::Json;

// The lambdas hold their own copies of the texts, so the result stays valid after the arguments
// are gone.
EditorTexts editors(std::string sql, std::string message) {
  return {[sql] { return sql; }, [message] { return message; }};
}

TEST(RunSnapshot, TheSelectedRecordTakesTheEditorsTextTrimmed) {
  config::Document doc{Json{{"jobs", {{{"name", "A"}, {"sql", "SELECT 1"}}}}}};
  // The same record is passed as the job to run and as the selected one; that identity is what
  // brings the editors' text into play. U+00A0 is trimmed like any other blank.
  const auto job = doc.jobs()[0];
  const auto snapshot =
      take_run_snapshot(doc, job, job, editors(" \tSELECT 2\n\n", "\u00a0รายงาน {x}\n"));
  EXPECT_EQ((*job)["sql"], "SELECT 2");  // stays in memory for later runs
  EXPECT_EQ((*job)["message"], "รายงาน {x}");
  EXPECT_EQ(snapshot.job, (Json{{"name", "A"}, {"sql", "SELECT 2"}, {"message", "รายงาน {x}"}}));
}

TEST(RunSnapshot, TheWriteBackNeverChangesWhatAStoredTextMeans) {
  struct Case {
    const char* name;
    Json stored;  // the record's member, absent when null
    std::string editor;
    Json written;  // the member afterwards, absent when null
  };
  // The stored text is replaced only if the editor's text differs by more than its added final
  // line break. "รายงาน  \n{n}  " therefore keeps its trailing blanks when shown and left alone.
  // Once edited, a template loses its outer blanks but keeps one leading line break, which marks a
  // missing header line: " \t\n{id}\n" becomes "\n{id}".
  const Case message_cases[] = {
      // Shown unchanged (the text area adds its own final line break): left as stored.
      {"no header line", "\n{id} - {name}", "\n{id} - {name}\n", "\n{id} - {name}"},
      {"trailing blanks", "รายงาน  \n{n}  ", "รายงาน  \n{n}  \n", "รายงาน  \n{n}  "},
      {"not text", 5, "5\n", 5},
      // Edited: the leading line break of a template without a header line stays.
      {"edited, no header line", "\n{id}", "\n{id} - {name}\n\n", "\n{id} - {name}"},
      {"edited, blanks then a break", "x", " \t\n{id}\n", "\n{id}"},
      {"edited, leading blanks", "x", "  รายงาน\n{n}\n", "รายงาน\n{n}"},
      {"edited to nothing", "x", " \n \n", ""},
      {"absent", nullptr, "\n", ""},
  };
  for (const auto& c : message_cases) {
    Json record = {{"name", "A"}};
    // A null stands for an absent member, so the record is left without the key.
    if (!c.stored.is_null()) record["message"] = c.stored;
    write_back_editor_text(record, "message", c.editor, EditorTrim::template_text);
    // The null default lets a missing member be compared like any other value.
    EXPECT_EQ(record.value("message", Json()), c.written) << c.name;
  }

  Json record = {{"sql", "\nSELECT 1"}};
  // The text is as stored apart from the final line break, so even the leading break survives.
  write_back_editor_text(record, "sql", "\nSELECT 1\n", EditorTrim::both_ends);
  EXPECT_EQ(record["sql"], "\nSELECT 1");
  write_back_editor_text(record, "sql", "\nSELECT 2\n", EditorTrim::both_ends);
  // After a real edit both_ends strips the leading break too; in SQL it has no meaning, unlike in
  // a template.
  EXPECT_EQ(record["sql"], "SELECT 2");

  // Through the run's snapshot: selecting a job without a header line and running it keeps it.
  config::Document doc{Json{{"jobs", {{{"name", "A"}, {"message", "\n{id} - {name}"}}}}}};
  const auto job = doc.jobs()[0];
  const auto snapshot = take_run_snapshot(doc, job, job, editors("\n", "\n{id} - {name}\n"));
  EXPECT_EQ((*job)["message"], "\n{id} - {name}");
  EXPECT_EQ(snapshot.job["message"], "\n{id} - {name}");
}

TEST(RunSnapshot, ARecordWithEqualContentIsNotTheSelectedOne) {
  config::Document doc{Json{{"jobs", {{{"name", "A"}, {"sql", "SELECT 1"}}}}}};
  // Equal content in a separate object: the selected record is recognised by identity, so this one
  // must not match.
  const auto selected = config::make_record(*doc.jobs()[0]);
  bool read = false;
  // Either reader sets the flag, which shows that the editors are not even consulted for a job
  // that isn't selected.
  const EditorTexts watched{[&] {
                              read = true;
                              return std::string("SELECT 2");
                            },
                            [&] {
                              read = true;
                              return std::string();
                            }};
  const auto snapshot = take_run_snapshot(doc, doc.jobs()[0], selected, watched);
  EXPECT_FALSE(read);
  EXPECT_EQ(snapshot.job["sql"], "SELECT 1");
  // Nothing was written back to the document either.
  EXPECT_EQ(*doc.jobs()[0], (Json{{"name", "A"}, {"sql", "SELECT 1"}}));
  EXPECT_EQ(take_run_snapshot(doc, doc.jobs()[0], nullptr, watched).job["sql"], "SELECT 1");
}

TEST(RunSnapshot, CopiesTheRunsKeysAndTheDeliverySettingsOnly) {
  // "days", "extra" and "users" are there to be left out of the snapshot. The false flag and the
  // numeric chat id must come through with their types unchanged.
  const Json whole = {
      {"db", {{"host", "127.0.0.1"}}},
      {"telegram", {{"chat_id", "1"}}},
      {"jobs",
       {{{"name", "A"},
         {"days", {"mon"}},
         {"skip_when_empty", false},
         {"chat_id", -1001},
         {"extra", 1}}}},
      {"users", Json::array()},
      {"telegram_api_url", "http://127.0.0.1:1"},
      {"telegram_proxy", "http://proxy:8080"},
  };
  config::Document doc{whole};
  const auto snapshot = take_run_snapshot(doc, doc.jobs()[0], nullptr, {});
  EXPECT_EQ(snapshot.job, (Json{{"name", "A"}, {"skip_when_empty", false}, {"chat_id", -1001}}));
  EXPECT_EQ(snapshot.db, whole["db"]);
  EXPECT_EQ(snapshot.telegram, whole["telegram"]);
  EXPECT_TRUE(snapshot.telegram_list.is_null());  // absent stays absent
  EXPECT_EQ(snapshot.telegram_api_url, "http://127.0.0.1:1");
  EXPECT_EQ(snapshot.telegram_proxy, "http://proxy:8080");
}

TEST(RunTarget, FindUnitCfgTakesTheFirstExactMatch) {
  // The list mixes a duplicate, an entry without a unit, a bare string that must be passed over,
  // and a name differing in case and by a trailing blank.
  const Json cfg = {{"telegram_list",
                     {{{"unit", "ER"}, {"chat_id", "1"}},
                      {{"bot_token", "t"}},  // no "unit": matches the empty name
                      {{"unit", "ER"}, {"chat_id", "2"}},
                      "not an entry",
                      {{"unit", "er "}, {"chat_id", "3"}}}}};
  // ASSERT guards the dereference on the next line.
  ASSERT_NE(find_unit_cfg(cfg, "ER"), nullptr);
  EXPECT_EQ((*find_unit_cfg(cfg, "ER"))["chat_id"], "1");
  EXPECT_EQ((*find_unit_cfg(cfg, ""))["bot_token"], "t");
  EXPECT_EQ((*find_unit_cfg(cfg, "er "))["chat_id"], "3");
  EXPECT_EQ(find_unit_cfg(cfg, "er"), nullptr);
  EXPECT_EQ(find_unit_cfg(Json::object(), "ER"), nullptr);
}

TEST(RunTarget, TokenChatAndUnitEachComeFromTheFirstLevelThatSetsThem) {
  const Json units = {{{"unit", "ER"}, {"bot_token", "unit-token"}},
                      {{"unit", ""}, {"bot_token", "blank-unit-token"}, {"chat_id", "blank-chat"}},
                      {{"unit", "OPD"}, {"bot_token", "opd-token"}, {"chat_id", ""}}};
  const Json telegram = {{"unit", "Default"}, {"bot_token", "default-token"}, {"chat_id", "99"}};
  struct Case {
    const char* what;
    Json job;
    Json telegram;
    DeliveryTarget expected;
  };
  // Token, chat id and unit are looked up independently: in the job, then in the unit's entry,
  // then in the default section, with the first non-empty value winning. For "OPD" the job's token
  // is empty, so the entry's "opd-token" is taken; the chat id is null in the job and empty in the
  // entry, so "99" comes from the default. Without a unit the blank entry supplies token and chat
  // id, yet the unit's name still comes from the default section.
  const Case cases[] = {
      {"unit token, default chat", {{"unit", "ER"}}, telegram, {"unit-token", "99", "ER"}},
      {"job's own values win",
       {{"unit", "ER"}, {"bot_token", "own"}, {"chat_id", "-1001"}},
       telegram,
       {"own", "-1001", "ER"}},
      {"unit naming no entry", {{"unit", "Nowhere"}}, telegram, {"default-token", "99", "Nowhere"}},
      {"no unit: the entry with an empty unit takes part",
       Json::object(),
       telegram,
       {"blank-unit-token", "blank-chat", "Default"}},
      {"empty text and null are not set",
       {{"unit", "OPD"}, {"bot_token", ""}, {"chat_id", nullptr}},
       telegram,
       {"opd-token", "99", "OPD"}},
      {"a chat id written as a number",
       {{"unit", "X"}, {"chat_id", -1001}},
       telegram,
       {"default-token", "-1001", "X"}},
      {"nothing anywhere", {{"unit", "X"}}, Json(), {"", "", "X"}},
      {"no unit anywhere", {{"bot_token", "t"}}, Json{{"chat_id", "1"}}, {"t", "blank-chat", ""}},
  };
  for (const auto& c : cases) {
    const auto target = resolve_delivery_target(c.job, units, c.telegram);
    EXPECT_EQ(target.bot_token, c.expected.bot_token) << c.what;
    EXPECT_EQ(target.chat_id, c.expected.chat_id) << c.what;
    EXPECT_EQ(target.unit, c.expected.unit) << c.what;
  }
}

TEST(RunText, BackslashNBecomesALineBreakFromTheLeft) {
  // Only a backslash directly followed by a small n is replaced. In the raw text \\n the first
  // backslash is followed by another and stays, then the second joins the n, giving a backslash
  // and a line break.
  const std::pair<std::string, std::string> cases[] = {
      {R"(a\nb)", "a\nb"}, {R"(\n\n)", "\n\n"},    {R"(\\n)", "\\\n"},
      {R"(a\)", R"(a\)"},  {R"(\t\N)", R"(\t\N)"}, {"", ""},
      {R"(\n)", "\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(replace_escaped_newlines(in), out) << in;
}

TEST(RunSelectedJobNow, RunsASelectedRecordWithAtLeastOneKeyUnlessItsRunHasNotEnded) {
  std::vector<config::JobRecord> ran;
  std::vector<std::string> lines;
  RunningJobs running;
  const auto run = [&](const config::JobRecord& job) { ran.push_back(job); };
  const auto log = [&](std::string line) { lines.push_back(std::move(line)); };
  // No selection and a record without keys are both refused, and neither writes a log line.
  EXPECT_FALSE(run_selected_job_now(nullptr, running, run, log));
  EXPECT_FALSE(run_selected_job_now(config::make_record(Json::object()), running, run, log));
  EXPECT_TRUE(ran.empty());
  // "enabled" doesn't matter here: a run asked for by hand starts even for a disabled job.
  const auto disabled = config::make_record({{"name", "A"}, {"enabled", false}});
  EXPECT_TRUE(run_selected_job_now(disabled, running, run, log));
  EXPECT_EQ(ran, std::vector{disabled});
  EXPECT_TRUE(lines.empty());

  // A run under way (or waiting) of the same record refuses a second; an equal copy is another job.
  const auto copy = config::make_record(*disabled);
  {
    // The mark holds the record as running until the end of this block, so the same call succeeds
    // again right after it.
    const RunningJobs::Mark mark = running.enter(disabled);
    EXPECT_FALSE(run_selected_job_now(disabled, running, run, log));
    EXPECT_EQ(lines, std::vector<std::string>{"[A] กำลังทำงานอยู่ ไม่เริ่มซ้ำจนกว่ารอบนี้จะจบ"});
    // The copy has the same content but is a different object, so the mark doesn't cover it.
    EXPECT_TRUE(run_selected_job_now(copy, running, run, log));
  }
  EXPECT_TRUE(run_selected_job_now(disabled, running, run, log));
  EXPECT_EQ(ran, (std::vector{disabled, copy, disabled}));
}

TEST(RunQueue, AtMostTheLimitRunAtOnceAndNoRunIsDropped) {
  constexpr int RUNS = 10;
  RunQueue queue(3);
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int running = 0;
  int most = 0;
  std::vector<int> started;
  int ended = 0;
  for (int i = 0; i < RUNS; ++i) {
    // i is copied because the loop changes it before the run may start; the rest is shared by
    // reference and guarded by the mutex.
    queue.submit([&, i] {
      std::unique_lock lock(mutex);
      started.push_back(i);
      // Records the highest number of runs seen at once, the figure the limit is judged by.
      most = std::max(most, ++running);
      changed.notify_all();
      // Each run blocks here until released, which keeps the slots full; waiting gives up the
      // mutex, so the other runs can enter.
      changed.wait(lock, [&] { return released; });
      --running;
      ++ended;
      changed.notify_all();
    });
  }
  {
    std::unique_lock lock(mutex);
    // The time limit turns a queue that never fills its three slots into a failure, not a hang.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return running == 3; }));
  }
  // All three runs are blocked at this point, so the queue's counts can't change between the two
  // checks: 3 running and 10 - 3 = 7 waiting.
  EXPECT_EQ(queue.running(), 3u);
  EXPECT_EQ(queue.waiting(), std::size_t{RUNS - 3});
  {
    std::unique_lock lock(mutex);
    released = true;
    changed.notify_all();
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended == RUNS; }));
    EXPECT_EQ(most, 3);
    // Every run once: none is dropped while waiting.
    std::sort(started.begin(), started.end());
    std::vector<int> all(RUNS);
    for (int i = 0; i < RUNS; ++i) all[i] = i;
    EXPECT_EQ(started, all);
  }
  // A run counts itself in "ended" before its function has returned, so the queue may still list
  // it as running. Its count is polled for about three seconds at the least before the final
  // check.
  for (int i = 0; i < 3000 && queue.running() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(queue.running(), 0u);
  EXPECT_EQ(queue.waiting(), 0u);
}

}  // namespace
}  // namespace varnock::jobs
