/*
 * Builds the folders, files and documents that the configuration tests work on, and reads results
 * back. Plain documents go through sealing and then text dumping on the way out; reading reverses
 * this, parsing first and unsealing last. File helpers throw on failure so that a broken setup
 * stops the test, whereas folder cleanup and listing swallow errors. Save results also have a
 * one-string form with a matching decoder.
 */
#include "config_test_support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "config/json_text.h"
#include "config/sealing.h"
#include "tests/support/test_env.h"

namespace varnock::config::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  path_ = test::make_temp_dir("varnock-config-");
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

// A destructor must not throw, so each file system call takes an error code. A failed walk simply
// ends the loop, and removal is still attempted.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Folders a test made unwritable must be opened up again before they can be emptied.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs before the iterator advances, because advancing is what opens the folder. Links are
    // left out since changing permissions follows them and could alter something outside the
    // scratch folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  // An empty file sets the fail state on `out`, not on `in`, and still yields an empty string.
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Catches a failed open too, since inserting into an unopened stream keeps it failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string file_text_of(const Json& plain) {
  return dump_config_text(_encrypt_cfg_for_disk(plain));
}

Json read_document(const fs::path& path) {
  auto doc = parse_config_text(read_bytes(path));
  if (!doc) throw std::runtime_error("unreadable " + path.string());
  return _decrypt_cfg_in_memory(*doc);
}

std::vector<std::string> temp_files_in(const fs::path& dir) {
  std::vector<std::string> names;
  // A folder that can't be listed gives an empty result, the same as one without matches.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("cfg_", 0) == 0) names.push_back(name);
  }
  return names;
}

std::string encode_result(const SaveResult& result) {
  return std::string(result.ok ? "1" : "0") + result.message;
}

// The first character is the flag and the rest the message: "1saved" gives ok with "saved". Empty
// text or another first character becomes a failed result that quotes the input.
SaveResult decode_result(const std::string& text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1'))
    return SaveResult{false, "UNDECODABLE: " + text};
  return SaveResult{text[0] == '1', text.substr(1)};
}

// Values depend only on the index, so equal arguments give equal content. Job 23 has "unit 3",
// which matches one of the 20 list entries; jobs 0, 3, 6 have an empty bot_token and jobs 0, 5, 10
// are disabled.
Document sample_document(int jobs, int users) {
  Json root = Json::object();
  root["db"] = {{"host", "db.example"},
                {"port", 3307},
                {"user", "reporter"},
                {"password", "s3cret-ผ่าน"},
                {"database", "hos"}};
  root["telegram"] = {{"unit", "ห้องยา"}, {"bot_token", "123:ABC"}, {"chat_id", "-100"}};
  root["telegram_list"] = Json::array();
  for (int i = 0; i < 20; ++i)
    root["telegram_list"].push_back({{"unit", "unit " + std::to_string(i)},
                                     {"bot_token", "tok" + std::to_string(i)},
                                     {"chat_id", std::to_string(-1000 - i)}});
  Json records = Json::array();
  for (int i = 0; i < jobs; ++i) {
    records.push_back({{"name", "รายงาน " + std::to_string(i)},
                       {"days", {"จันทร์", "พุธ", "ศุกร์"}},
                       {"times", {"08:30", "16:00"}},
                       {"bot_token", i % 3 == 0 ? "" : "999:job-token-" + std::to_string(i)},
                       {"chat_id", ""},
                       {"unit", "unit " + std::to_string(i % 20)},
                       {"enabled", i % 5 != 0},
                       {"message", "📊 สรุปยอด\\n{name}: {count} ราย"},
                       {"sql",
                        "SELECT name, COUNT(*) AS count FROM visits WHERE day = CURDATE() "
                        "GROUP BY name -- job " +
                            std::to_string(i)}});
  }
  root["jobs"] = std::move(records);
  Json people = Json::array();
  for (int i = 0; i < users; ++i)
    people.push_back({{"username", "user" + std::to_string(i)},
                      {"password", "รหัส-" + std::to_string(i * 7919)}});
  root["users"] = std::move(people);
  return Document(std::move(root));
}

}  // namespace varnock::config::testing
