/*
 * Drives the configuration file through loading and saving in the fixture's folder, and compares
 * the bytes on disk, the document in memory and the reported warnings. A typical test puts chosen
 * bytes at path_, loads them, and then looks at path_ and bak_. The rule behind many of them is
 * that old content reaches bak_ before a load replaces it, and that the file stays untouched when
 * this cannot be done. file_identity tells a replaced file from one left alone, even where the
 * text would be the same. The last tests cover the folder lookup and the errors a save waits out.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "config/defaults.h"
#include "config/failure_settings.h"
#include "config/file_io.h"
#include "config/install_settings.h"
#include "config/json_text.h"
#include "config/paths.h"
#include "config/sealing.h"
#include "config_test_support.h"
#include "util/secret_filter.h"

namespace varnock::config {
namespace {

namespace fs = std::filesystem;
using ConfigFile = testing::ConfigFileTest;
using testing::file_identity;
using testing::file_text_of;
using testing::platform_lines;
using testing::posix_mode;
using testing::read_bytes;
using testing::read_document;
using testing::temp_files_in;
using testing::write_bytes;

// The expected texts built with this match the file only because sealing the same text again gives
// the same result.
std::string sealed(const char* text) {
  return _enc_str(Json(text)).get<std::string>();
}

TEST_F(ConfigFile, FirstStartWritesTheDefaultDocumentSealed) {
  // The folder goes too, so the load has to create it before it can write the default.
  fs::remove_all(dir_);
  Document doc = load_config_from(path_);

  EXPECT_EQ(doc.to_json().dump(), DEFAULT_CFG().dump());
  // Spelled out by hand rather than built with file_text_of, so that the layout itself is pinned:
  // two-space indent, member order, empty secrets left as empty text, and the "__enc__" marker
  // last.
  const std::string expected =
      "{\n"
      "  \"db\": {\n"
      "    \"host\": \"127.0.0.1\",\n"
      "    \"port\": 3306,\n"
      "    \"user\": \"" +
      sealed("root") +
      "\",\n"
      "    \"password\": \"\",\n"
      "    \"database\": \"" +
      sealed("hos") +
      "\"\n"
      "  },\n"
      "  \"telegram\": {\n"
      "    \"unit\": \"\",\n"
      "    \"bot_token\": \"\",\n"
      "    \"chat_id\": \"\"\n"
      "  },\n"
      "  \"telegram_list\": [],\n"
      "  \"jobs\": [],\n"
      "  \"users\": [\n"
      "    {\n"
      "      \"username\": \"tg\",\n"
      "      \"password\": \"" +
      _enc_str(Json(std::string(initial_password()))).get<std::string>() +
      "\"\n"
      "    }\n"
      "  ],\n"
      "  \"__enc__\": true\n"
      "}";
  EXPECT_EQ(read_bytes(path_), platform_lines(expected));
  // Where posix_mode gives no value, the permission check is skipped.
  if (auto mode = posix_mode(path_)) {
    EXPECT_EQ(*mode, 0600u);
  }
  EXPECT_TRUE(temp_files_in(dir_).empty());

  doc.root()["users"].clear();  // the copy handed out is the caller's own
  EXPECT_EQ(DEFAULT_CFG()["users"].size(), 1u);
}

struct DamagedFile {
  const char* name;
  // A std::string rather than a C string, because one case holds a NUL byte in the middle.
  std::string bytes;
};

TEST_F(ConfigFile, ADamagedFileBecomesTheBackupAndTheDefaultIsWritten) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
  // Every brace is closed, so the text is well-formed JSON and depth is the only reason to refuse
  // it.
  deep += "1" + std::string(100000, '}');
  // Each case must fail to load for its own reason. The length 21 in the NUL case is 12 characters
  // of JSON, the NUL, 7 letters and the literal's own closing NUL. The last case is 2 +
  // (MAX_CONFIG_FILE_BYTES - 1) bytes, one over the bound.
  const DamagedFile cases[] = {
      {"broken JSON", R"({"db": {"host": )"},
      {"empty file", ""},
      {"byte-order mark", "\xEF\xBB\xBF{\"jobs\": []}"},
      {"invalid UTF-8", "{\"jobs\": [{\"name\": \"\xC3\x28\"}]}"},
      {"lone surrogate escape", R"({"users": [{"username": "\udfff"}]})"},
      {"nested 100000 levels", deep},
      {"huge whole number", R"({"db": {"port": 99999999999999999999999}})"},
      {"NaN", R"({"db": {"port": NaN}})"},
      {"NUL and text after valid JSON", std::string("{\"jobs\": []}\0garbage", 21)},
      {"larger than the bound", "{}" + std::string(MAX_CONFIG_FILE_BYTES - 1, ' ')},
  };
  for (const auto& c : cases) {
    // A backup is already there in each round, so setting the damaged file aside has to replace
    // it.
    write_bytes(bak_, "an older backup");
    write_bytes(path_, c.bytes);
    Document doc = load_config_from(path_);
    EXPECT_EQ(doc.to_json().dump(), DEFAULT_CFG().dump()) << c.name;
    EXPECT_EQ(read_bytes(bak_), c.bytes) << c.name;
    EXPECT_EQ(read_bytes(path_), file_text_of(DEFAULT_CFG())) << c.name;
    EXPECT_TRUE(temp_files_in(dir_).empty()) << c.name;
  }
}

TEST_F(ConfigFile, AFileJustWithinTheBoundLoads) {
  std::string text = file_text_of(DEFAULT_CFG());
  // Trailing spaces are valid JSON whitespace, so the padding brings the file to exactly the bound
  // without changing its meaning. The unchanged size afterwards shows that the load did not
  // rewrite it.
  text.resize(MAX_CONFIG_FILE_BYTES, ' ');
  write_bytes(path_, text);
  load_config_from(path_);
  EXPECT_FALSE(fs::exists(bak_));
  EXPECT_EQ(fs::file_size(path_), MAX_CONFIG_FILE_BYTES);
}

TEST_F(ConfigFile, ADamagedFileThatCannotBeMovedAsideIsNeverReplaced) {
  fs::create_directories(bak_ / "occupied");  // a rename onto a non-empty folder fails
  write_bytes(bak_ / "occupied" / "f", "x");
  const std::string broken = R"({"jobs": [{"name": "only copy")";
  write_bytes(path_, broken);
  LoadReport report;
  Document doc = load_config_from(path_, &report);
  EXPECT_EQ(doc.to_json().dump(), DEFAULT_CFG().dump());
  // The default is handed out in memory only; the file keeps the damaged text, since no backup of
  // it could be made.
  EXPECT_EQ(read_bytes(path_), broken);
  EXPECT_TRUE(temp_files_in(dir_).empty());
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find(bak_.string()), std::string::npos) << report.warnings[0];

  // The operator adds a job and saves: the only copy of the old data is not replaced.
  doc.jobs().push_back(make_record({{"name", "new"}}));
  const SaveResult refused = _safe_write_json(path_, doc);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.message.starts_with("บันทึกล้มเหลว: ")) << refused.message;
  EXPECT_NE(refused.message.find(path_.string()), std::string::npos) << refused.message;
  EXPECT_EQ(read_bytes(path_), broken);
  // The refusal does not divert the save to the fallback file either.
  EXPECT_FALSE(fs::exists(fallback_config_path()));
  EXPECT_TRUE(temp_files_in(dir_).empty());

  // Once config.bak can take it, the next save sets the damaged file aside and goes on.
  fs::remove_all(bak_);
  ASSERT_TRUE(_safe_write_json(path_, doc).ok);
  EXPECT_EQ(read_bytes(bak_), broken);
  EXPECT_EQ(read_document(path_)["jobs"][0]["name"], "new");
}

// Here the backup place is free again by the time of the save, but the bytes at path_ are no
// longer those the load found damaged. The save refuses rather than replace content it has not
// seen, even though the new content is valid JSON.
TEST_F(ConfigFile, ADamagedFileChangedSinceTheLoadIsNotReplacedEither) {
  fs::create_directories(bak_ / "occupied");
  write_bytes(bak_ / "occupied" / "f", "x");
  write_bytes(path_, "{broken");
  Document doc = load_config_from(path_);
  fs::remove_all(bak_);
  write_bytes(path_, "{\"edited\": \"by hand meanwhile\"}");
  EXPECT_FALSE(_safe_write_json(path_, doc).ok);
  EXPECT_EQ(read_bytes(path_), "{\"edited\": \"by hand meanwhile\"}");
  fs::remove(path_);  // gone: nothing left to protect
  EXPECT_TRUE(_safe_write_json(path_, doc).ok);
}

TEST_F(ConfigFile, ATopLevelArrayIsRepairedAndTheOriginalKept) {
  write_bytes(path_, "[1, 2]");
  Document doc = load_config_from(path_);
  // An array has no members to keep, so the result is what shaping an empty object gives. That
  // differs from the default document: its account is "admin", not "tg".
  Json expected = Json::object();
  _ensure_cfg_shape(expected);
  EXPECT_EQ(doc.to_json().dump(), expected.dump());
  EXPECT_EQ(doc.root()["users"][0]["username"], "admin");
  EXPECT_EQ(read_bytes(path_), file_text_of(expected));
  EXPECT_EQ(read_bytes(bak_), "[1, 2]");
}

// A section of the wrong type is replaced by its default shape, both in memory and on disk, while
// the original bytes go to bak_.
TEST_F(ConfigFile, SectionsOfTheWrongTypeAreRepairedAndTheOriginalKept) {
  const std::string original =
      R"({"db": ["x"], "telegram": "t", "jobs": "a text", "users": [{"username": "u", "password": "p"}]})";
  write_bytes(path_, original);
  Document doc = load_config_from(path_);
  EXPECT_EQ(doc.root()["db"]["host"], "127.0.0.1");
  EXPECT_EQ(doc.root()["telegram"]["bot_token"], "");
  EXPECT_TRUE(doc.has_jobs_array());
  EXPECT_EQ(read_bytes(bak_), original);
  EXPECT_EQ(read_document(path_)["jobs"], Json::array());
}

TEST_F(ConfigFile, AJobAddedWhereJobsWasNotAListIsSaved) {
  // Each value is valid JSON but not a list. The repaired list must be the one that doc.jobs()
  // hands out and the save writes, or the added job would be lost.
  for (const char* jobs : {"null", "{}", "\"x\""}) {
    const std::string original = std::string(R"({"jobs": )") + jobs + "}";
    write_bytes(path_, original);
    Document doc = load_config_from(path_);
    EXPECT_EQ(read_bytes(bak_), original) << jobs;
    doc.jobs().push_back(make_record({{"name", "added"}, {"bot_token", "1:T"}}));
    ASSERT_TRUE(_safe_write_json(path_, doc).ok) << jobs;
    Document again = load_config_from(path_);
    ASSERT_EQ(again.jobs().size(), 1u) << jobs;
    EXPECT_EQ((*again.jobs()[0])["name"], "added") << jobs;
    EXPECT_EQ((*again.jobs()[0])["bot_token"], "1:T") << jobs;
  }
}

// The repair still happens in memory, so the program gets a usable db section and the intact job.
// Only the write-back is given up, because it would destroy the sole copy of the original.
TEST_F(ConfigFile, ARepairThatCannotKeepTheOriginalWritesNothing) {
  fs::create_directories(bak_ / "occupied");
  write_bytes(bak_ / "occupied" / "f", "x");
  write_bytes(path_, R"({"db": "x", "jobs": [{"name": "keep me"}]})");
  Document doc = load_config_from(path_);
  EXPECT_EQ(doc.root()["db"]["port"], 3306);
  ASSERT_EQ(doc.jobs().size(), 1u);
  EXPECT_EQ(read_bytes(path_), R"({"db": "x", "jobs": [{"name": "keep me"}]})");
  EXPECT_TRUE(temp_files_in(dir_).empty());
}

TEST_F(ConfigFile, ANormalisationIsWrittenBackOnceAndThenNothingIsWritten) {
  Json plain = DEFAULT_CFG();
  // The value sits under chart_id while chat_id is empty; loading moves "42" to chat_id, which is
  // the change that has to be written back.
  plain["telegram"] = {{"unit", "U"}, {"bot_token", ""}, {"chat_id", ""}, {"chart_id", "42"}};
  write_bytes(path_, plain.dump(2));
  const auto before = file_identity(path_);

  Document first = load_config_from(path_);
  EXPECT_EQ(first.root()["telegram"]["chat_id"], "42");
  EXPECT_NE(file_identity(path_), before);  // replaced by a rename
  EXPECT_EQ(read_document(path_)["telegram"]["chat_id"], "42");
  EXPECT_EQ(read_bytes(bak_), plain.dump(2));  // the file as it was, kept before the write-back

  const auto written = file_identity(path_);
  const std::string text = read_bytes(path_);
  // The second load finds nothing left to change, so it must leave the file's identity as well as
  // its text alone.
  Document second = load_config_from(path_);
  EXPECT_EQ(file_identity(path_), written);
  EXPECT_EQ(read_bytes(path_), text);
  Json expected = first.to_json();
  // The first document came from a plain file without the marker; the second was read from the
  // written file, which has it.
  expected["__enc__"] = true;
  EXPECT_EQ(second.to_json().dump(), expected.dump());
}

TEST_F(ConfigFile, AFallbackFileNewerThanConfigJsonIsReportedAtLoad) {
  const fs::path alt = fallback_config_path();
  Document doc = load_config_from(path_);  // writes the default document
  // Each call loads afresh with a new report, so warnings from one load cannot leak into the next
  // check.
  const auto loaded_warnings = [&] {
    LoadReport report;
    load_config_from(path_, &report);
    return report.warnings;
  };
  EXPECT_TRUE(loaded_warnings().empty());

  fs::create_directories(alt.parent_path());
  // The fallback file gets the same content as config.json, so only the modification times can
  // decide about the warning.
  write_bytes(alt, read_bytes(path_));
  const auto main_time = fs::last_write_time(path_);
  // The times are set explicitly, five seconds to either side, so the result does not depend on
  // how fast the test runs or how finely the file system dates files.
  fs::last_write_time(alt, main_time + std::chrono::seconds(5));
  const std::vector<std::string> warnings = loaded_warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(file_io::path_text(alt)), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(file_io::path_text(path_)), std::string::npos) << warnings[0];

  // Once config.json has been written since, the fallback file is old news.
  fs::last_write_time(alt, main_time - std::chrono::seconds(5));
  EXPECT_TRUE(loaded_warnings().empty());
}

// Normalising rebuilds the entries of telegram_list with unit first, so the document in memory
// differs from the file in member order. The comparison that decides on a write-back must ignore
// order, or such a file would be rewritten for nothing.
TEST_F(ConfigFile, AMemberOrderDifferenceAloneIsNotWrittenBack) {
  write_bytes(
      path_,
      R"({"users": [{"password": "p", "username": "u"}], "telegram_list": [{"chat_id": "1", "bot_token": "", "unit": "A"}],
                  "jobs": [], "telegram": {"chat_id": "", "bot_token": "", "unit": ""},
                  "db": {"database": "d", "password": "", "user": "u", "port": 1, "host": "h"}})");
  const auto before = file_identity(path_);
  Document doc = load_config_from(path_);
  EXPECT_EQ(file_identity(path_), before);
  // The rebuilt unit entry has its own order in memory.
  EXPECT_EQ(doc.root()["telegram_list"][0].begin().key(), "unit");
}

// A file without sealed values is valid input. Loading alone does not seal it; the secrets turn
// into sealed text only when a save writes the file.
TEST_F(ConfigFile, APlainFileLoadsAndIsSealedAtTheNextSave) {
  Json plain = DEFAULT_CFG();
  plain["db"]["password"] = "pw";
  write_bytes(path_, plain.dump(2));
  const auto before = file_identity(path_);
  Document doc = load_config_from(path_);
  EXPECT_EQ(doc.to_json().dump(), plain.dump());
  EXPECT_EQ(file_identity(path_), before);  // nothing to normalise: not written

  ASSERT_TRUE(_safe_write_json(path_, doc).ok);
  const std::string text = read_bytes(path_);
  EXPECT_EQ(text, file_text_of(plain));
  // Searched with its quotes, so that the letters pw inside some sealed text do not count as a
  // match.
  EXPECT_EQ(text.find("\"pw\""), std::string::npos);
}

TEST_F(ConfigFile, AFileOfAnEarlierInstallationLoadsAndKeepsEverything) {
  // Holds members the program does not name, such as x, charset, color and role, which must
  // survive both the load and the save.
  Json plain = Json::parse(R"({
    "x": {"note": "kept"},
    "db": {"host": "10.0.0.5", "port": 3306, "user": "rep", "password": "ผ่าน", "database": "hos", "charset": "tis620"},
    "telegram": {"unit": "ER", "bot_token": "1:A", "chat_id": "-1"},
    "jobs": [{"name": "รายงาน", "bot_token": "2:B", "sql": "SELECT 1", "color": "red"}],
    "users": [{"username": "tg", "password": "p", "role": "admin"}],
    "telegram_list": [{"unit": "ER", "bot_token": "3:C", "chat_id": "-2"}]})");
  std::string text = file_text_of(plain);
  std::string crlf;
  // Gives each newline a carriage return. A difference in line endings alone must not cause a
  // write-back; the save below restores the usual ones.
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  write_bytes(path_, crlf);
  const auto before = file_identity(path_);

  Document doc = load_config_from(path_);
  EXPECT_EQ(file_identity(path_), before);
  Json expected = plain;
  expected["__enc__"] = true;  // stays like any member the program does not name
  EXPECT_EQ(doc.to_json().dump(), expected.dump());

  ASSERT_TRUE(_safe_write_json(path_, doc).ok);
  EXPECT_EQ(read_bytes(path_), text);
}

TEST_F(ConfigFile, ABrokenSealedValueIsKeptAsItIsAndSpoilsNoOther) {
  Json plain = DEFAULT_CFG();
  plain["db"]["password"] = "pw";
  Json file = _encrypt_cfg_for_disk(plain);
  file["db"]["user"] = "enc$yBd5y";  // an unfinished Base64 group
  write_bytes(path_, dump_config_text(file));
  LoadReport report;
  Document doc = load_config_from(path_, &report);
  EXPECT_EQ(doc.root()["db"]["user"], "enc$yBd5y");
  EXPECT_EQ(doc.root()["db"]["password"], "pw");  // the members after it unseal
  EXPECT_EQ(doc.root()["db"]["database"], "hos");
  EXPECT_EQ(doc.root()["users"][0]["password"], initial_password());
  // One broken value gives one warning, and the rest of the file loads as usual.
  EXPECT_EQ(report.warnings.size(), 1u);

  ASSERT_TRUE(_safe_write_json(path_, doc).ok);
  EXPECT_EQ(read_bytes(path_), dump_config_text(file));  // written back exactly, not sealed twice
  Document again = load_config_from(path_);
  EXPECT_EQ(again.root()["db"]["user"], "enc$yBd5y");
  EXPECT_EQ(again.root()["db"]["password"], "pw");
}

TEST_F(ConfigFile, AFileSealedUnderAnotherPassphraseIsNeverWrittenBack) {
  Json plain = DEFAULT_CFG();
  plain["db"]["password"] = "db-password";
  plain["telegram"]["bot_token"] = "123456:ABCDEF";
  plain["users"] = {{{"username", "tg"}, {"password", "a long user password"}}};
  // The note gives the normaliser something to drop, which would normally lead to a write-back.
  // The unchanged file below therefore shows that the write was held back, not that there was
  // nothing to write.
  plain["telegram_list"] = {{{"unit", "A"}, {"note", "dropped by the normaliser"}}};
  const Json file = _encrypt_cfg_for_disk(plain, _kdf("another-build!!"));
  const std::string text = dump_config_text(file);
  write_bytes(path_, text);
  const auto before = file_identity(path_);

  LoadReport report;
  Document doc = load_config_from(path_, &report);
  EXPECT_EQ(file_identity(path_), before);
  EXPECT_EQ(read_bytes(path_), text);
  // One warning covers the whole file, although more than one value failed to unseal.
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find(path_.string()), std::string::npos) << report.warnings[0];
  // What unsealed into bytes that are not text stays as read in memory.
  EXPECT_EQ(doc.root()["users"][0]["password"], file["users"][0]["password"]);
  EXPECT_EQ(doc.root()["telegram"]["bot_token"], file["telegram"]["bot_token"]);

  // A save by the operator writes those members back exactly as they were.
  ASSERT_TRUE(_safe_write_json(path_, doc).ok);
  // The text is parsed without unsealing, so the comparison is between the sealed values
  // themselves. Sealing them a second time would make it fail.
  const Json saved = parse_config_text(read_bytes(path_)).value();
  EXPECT_EQ(saved["users"][0]["password"], file["users"][0]["password"]);
  EXPECT_EQ(saved["telegram"]["bot_token"], file["telegram"]["bot_token"]);
}

TEST_F(ConfigFile, TheSettingsForFailedRunsRoundTripAndAreNeverAdded) {
  // Absent stays absent through a save and a load.
  Document doc = load_config_from(path_);
  EXPECT_TRUE(save_config(doc).ok);
  Document loaded = load_config_from(path_);
  EXPECT_FALSE(loaded.root().contains(RETRY_FAILED_RUNS));
  EXPECT_FALSE(loaded.root().contains(ALERT_TARGET));
  EXPECT_FALSE(retry_failed_runs(loaded));

  // The token has to come back clear in memory, be sealed on disk, and be masked by the secret
  // filter; the checks below follow it through all three.
  const Json alert = {{"unit", "ห้องฉุกเฉิน"}, {"bot_token", "123456:alert-token"}, {"chat_id", "-9"}};
  loaded.root()[RETRY_FAILED_RUNS] = true;
  loaded.root()[ALERT_TARGET] = alert;
  EXPECT_TRUE(save_config(loaded).ok);
  const std::string bytes = read_bytes(path_);
  EXPECT_EQ(bytes.find("alert-token"), std::string::npos);
  EXPECT_NE(bytes.find(sealed("123456:alert-token")), std::string::npos);
  EXPECT_NE(bytes.find("\"retry_failed_runs\": true"), std::string::npos);
  Document again = load_config_from(path_);
  EXPECT_TRUE(retry_failed_runs(again));
  EXPECT_EQ(again.root()[ALERT_TARGET], alert);  // clear in memory
  EXPECT_EQ(read_bytes(path_), bytes);           // nothing to write back
  // Known to the secret filter, like every other token.
  EXPECT_EQ(util::process_secret_filter().scrub("bot 123456:alert-token failed"), "bot *** failed");

  // Hand-written values of another shape load, stay as they are, and mean off.
  write_bytes(path_, R"({"retry_failed_runs": "yes", "alert_target": "enc$+w=="})");
  Document foreign = load_config_from(path_);
  EXPECT_FALSE(retry_failed_runs(foreign));
  EXPECT_EQ(foreign.root()[RETRY_FAILED_RUNS], "yes");
  EXPECT_EQ(foreign.root()[ALERT_TARGET], "enc$+w==");
  EXPECT_EQ(alert_target_setting(foreign.root()), nullptr);
}

// Missing secrets are filled in as empty text, not null, at each place they can occur: the db
// section, a job and a user. Callers can then read them as strings without checking first.
TEST_F(ConfigFile, AbsentSecretsLoadAsEmptyText) {
  write_bytes(path_,
              R"({"db": {"host": "h"}, "jobs": [{"name": "n"}], "users": [{"username": "u"}]})");
  Document doc = load_config_from(path_);
  EXPECT_EQ(doc.root()["db"]["user"], "");
  EXPECT_EQ(doc.root()["db"]["database"], "");
  EXPECT_EQ((*doc.jobs()[0])["bot_token"], "");
  EXPECT_EQ(doc.root()["users"][0]["password"], "");
}

TEST_F(ConfigFile, SavingWritesTheFormatWithMode0600AndNoTemporaryFile) {
  Document doc = testing::sample_document(3, 2);
  doc.root()["x"] = 1;
  fs::remove_all(dir_);  // the folder is created by the save
  const SaveResult result = _safe_write_json(path_, doc);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(read_bytes(path_), file_text_of(doc.to_json()));
  if (auto mode = posix_mode(path_)) {
    EXPECT_EQ(*mode, 0600u);
  }
  EXPECT_TRUE(temp_files_in(dir_).empty());

  Document back = load_config_from(path_);
  Json expected = doc.to_json();
  // The marker is added on writing and stays a member after loading, so it is the one expected
  // difference between the saved document and the loaded one.
  expected["__enc__"] = true;
  EXPECT_EQ(back.to_json().dump(), expected.dump());
}

// A save changes the caller's document in place: the empty user list gets the fallback account,
// and unit entries are rebuilt without unknown members. The job records are the exception; what
// they lack is filled in for the file only.
TEST_F(ConfigFile, SavingKeepsTheRecordsAndNormalisesTheCallersDocument) {
  Document doc = testing::sample_document(2, 1);
  doc.root()["users"] = Json::array();
  doc.root()["telegram_list"] = Json::array({{{"unit", "A"}, {"note", 1}}});
  const JobRecord first = doc.jobs()[0];
  (*first).erase("bot_token");

  ASSERT_TRUE(_safe_write_json(path_, doc).ok);
  // A record held since before the save must still be the one in the document, so code that keeps
  // it goes on editing the same job.
  EXPECT_EQ(doc.jobs()[0], first);
  EXPECT_FALSE(first->contains("bot_token"));  // the caller's records stay plain and unsealed
  EXPECT_EQ(doc.root()["users"], Json::array({fallback_account()}));
  EXPECT_EQ(doc.root()["telegram_list"].dump(), R"([{"unit":"A","bot_token":"","chat_id":""}])");
  const Json file = read_document(path_);
  EXPECT_EQ(file["users"][0]["username"], "admin");
  EXPECT_EQ(file["jobs"][0]["bot_token"], "");
}

TEST_F(ConfigFile, AFailedSaveStillNormalisesAndLeavesNoTemporaryFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses to replace a folder as access denied, which takes the fallback "
                  "file (tests/shell/windows_shell_test.cpp)";
#endif
  // A folder with something in it cannot be replaced by a rename, so the save gets as far as its
  // last step and fails there. Its temporary file must then be cleaned up.
  fs::create_directories(path_ / "occupied");  // config.json is a non-empty folder
  Document doc(Json::object());
  const SaveResult result = _safe_write_json(path_, doc);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("บันทึกล้มเหลว: ")) << result.message;
  EXPECT_NE(result.message.find(path_.string()), std::string::npos) << result.message;
  // The document began as an empty object, so the host can only come from the normalising, which
  // happens even though the write fails.
  EXPECT_EQ(doc.root()["db"]["host"], "127.0.0.1");
  EXPECT_TRUE(temp_files_in(dir_).empty());
  EXPECT_FALSE(fs::exists(fallback_config_path()));
}

TEST_F(ConfigFile, TextThatIsNotUnicodeIsNotWrittenAndSecretsNeverPlain) {
  Document doc = testing::sample_document(1, 1);
  doc.root()["telegram"]["bot_token"] = "\xff\xfe secret";
  ASSERT_TRUE(_safe_write_json(path_, doc).ok);  // sealed members turn into Base64
  EXPECT_EQ(read_bytes(path_).find("secret"), std::string::npos);

  const std::string before = read_bytes(path_);
  // Unlike the token, unit is written unsealed, so the invalid byte would reach the JSON text as
  // it is. The save must refuse and leave the previous file in place.
  doc.root()["telegram"]["unit"] = "\xff";
  const SaveResult result = _safe_write_json(path_, doc);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("บันทึกล้มเหลว: ")) << result.message;
  EXPECT_EQ(read_bytes(path_), before);
  EXPECT_TRUE(temp_files_in(dir_).empty());
}

TEST_F(ConfigFile, ADocumentNestedTooDeeplyIsNotWritten) {
  Document doc = testing::sample_document(1, 1);
  Json deep = 1;
  // Each pass wraps the value so far in a one-element array by moving it, which reaches a depth of
  // 100000 without copying the inner levels again and again.
  for (std::size_t i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
  doc.jobs()[0] = make_record(std::move(deep));
  // The save has to report the depth as an ordinary failure instead of running out of stack.
  const SaveResult result = _safe_write_json(path_, doc);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("บันทึกล้มเหลว: ")) << result.message;
}

TEST_F(ConfigFile, StaleTemporaryFilesAreRemovedOnLoadAndFreshOnesKept) {
  // A valid file is written first, so the load below has nothing to repair and the clean-up is all
  // that changes the folder.
  Document fresh(DEFAULT_CFG());
  ASSERT_TRUE(_safe_write_json(path_, fresh).ok);
  const auto age = [this](const char* name, std::chrono::minutes minutes) {
    write_bytes(dir_ / name, "{}");
    fs::last_write_time(dir_ / name, fs::file_time_type::clock::now() - minutes);
  };
  // Just one minute past the limit, and so old enough to go. Of the files below, only a regular
  // one with the cfg_ prefix, the .json ending and enough age may be removed; each survivor misses
  // one of these.
  age("cfg_stale123.json", STALE_TEMP_AGE + std::chrono::minutes(1));
  age("cfg_a.json", std::chrono::minutes(60 * 24 * 30));
  age("cfg_fresh12.json", std::chrono::minutes(1));  // another instance may be saving
  age("cfg_old.txt", std::chrono::minutes(60));
  age("mycfg_old.json", std::chrono::minutes(60));
  fs::create_directory(dir_ / "cfg_folder.json");
  std::error_code no_folder_times;  // the C++ library on Windows cannot date a folder
  fs::last_write_time(dir_ / "cfg_folder.json",
                      fs::file_time_type::clock::now() - std::chrono::hours(1), no_folder_times);

  load_config_from(path_);
  std::vector<std::string> left = temp_files_in(dir_);
  // Folder listings come in no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"cfg_folder.json", "cfg_fresh12.json", "cfg_old.txt"}));
  // Checked on its own, because this name is not among those temp_files_in lists.
  EXPECT_TRUE(fs::exists(dir_ / "mycfg_old.json"));
}

TEST(ConfigPaths, AppDataOrTheHomeFolder) {
  testing::ScratchDir scratch;
  {
    testing::ScopedAppData appdata(scratch.path());
    EXPECT_EQ(_appdata_dir(), scratch.path());
    EXPECT_EQ(get_config_path(), scratch.path() / "Varnock" / "config.json");
    // Asking for the path also creates the folder, so a caller can write there at once.
    EXPECT_TRUE(fs::is_directory(scratch.path() / "Varnock"));
    EXPECT_EQ(fallback_config_path(), scratch.path() / "Varnock" / "data" / "config.json");
  }
  {
    // An empty variable counts as unset. Taken literally it would give a relative path, and the
    // file would land in whatever folder the program was started from.
    testing::ScopedAppData empty("");
    const fs::path home = _appdata_dir();
    EXPECT_TRUE(home.is_absolute()) << home;
    EXPECT_NE(home, fs::path(""));
  }
  {
    // A folder that cannot be created is still named.
    testing::ScopedAppData blocked(scratch.path() / "file");
    // A regular file stands where the parent folder should be, so creating a folder below it
    // fails; the path is returned all the same.
    testing::write_bytes(scratch.path() / "file", "x");
    EXPECT_EQ(get_config_dir(), scratch.path() / "file" / "Varnock");
  }
}

// Which refusals a save waits out: on Windows those of a file another program holds, which clear
// when it lets go; on POSIX systems none, since they come from permissions, a read-only mount or
// an immutable file.
TEST(BusyFile, OnlyAHeldFileOnWindowsIsWorthWaitingFor) {
#ifdef _WIN32
  constexpr bool on_windows = true;
#else
  constexpr bool on_windows = false;
#endif
  struct Case {
    std::error_code code;
    bool busy_on_windows;
  };
  // The cases built from system_category carry raw system numbers, which mean the errors named
  // beside them only on Windows. On POSIX systems the same numbers stand for other errors, 5 being
  // EIO and 32 EPIPE, and none of them counts as busy there.
  const Case cases[] = {
      {std::make_error_code(std::errc::permission_denied), true},  // the C runtime's EACCES
      {std::make_error_code(std::errc::operation_not_permitted), false},
      {std::make_error_code(std::errc::read_only_file_system), false},
      {std::make_error_code(std::errc::no_space_on_device), false},
      {std::error_code(5, std::system_category()), true},   // ERROR_ACCESS_DENIED
      {std::error_code(32, std::system_category()), true},  // ERROR_SHARING_VIOLATION
      {std::error_code(33, std::system_category()), true},  // ERROR_LOCK_VIOLATION
  };
  for (const Case& c : cases)
    EXPECT_EQ(file_io::is_busy(c.code), on_windows && c.busy_on_windows) << c.code.message();
}

}  // namespace
}  // namespace varnock::config
