// The site's own secrets: the store, which passphrase opens a config.json, sealing a file anew
// under the site's passphrase and the administrator's change of it. The same tests run on both
// builds: under Wine the store goes through DPAPI.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_passphrase.h"
#include "config/defaults.h"
#include "config/install_settings.h"
#include "config/json_text.h"
#include "config/sealing.h"
#include "config/site_secrets.h"
#include "tests/config/config_test_support.h"

namespace varnock::config {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

constexpr const char* SITE_A = "ward-A passphrase 1";
constexpr const char* SITE_B = "โรงพยาบาลบี-2567";  // 16 Thai and Latin characters, 40 bytes
constexpr const char* INITIAL_A = "first-login-A";

// Every secret member of a document, in the sealing order, as text.
std::vector<std::string> secrets_of(const Json& doc) {
  std::vector<std::string> out;
  const auto add = [&out](const Json& object, const char* member) {
    out.push_back(object.value(member, Json("")).dump());
  };
  for (const char* member : {"user", "password", "database"}) add(doc["db"], member);
  add(doc["telegram"], "bot_token");
  for (const Json& unit : doc["telegram_list"]) add(unit, "bot_token");
  for (const Json& job : doc["jobs"]) add(job, "bot_token");
  for (const Json& user : doc["users"]) add(user, "password");
  return out;
}

Json file_unsealed_under(const fs::path& path, std::string_view passphrase) {
  std::optional<Json> file = parse_config_text(read_bytes(path));
  if (!file) throw std::runtime_error("unreadable " + path.string());
  return _decrypt_cfg_in_memory(*file, _kdf(passphrase));
}

class SiteSecretsTest : public testing::ConfigFileTest {
 protected:
  void TearDown() override { use_builtin_secrets(); }

  // A sample document saved to config.json under the passphrase in use; its plain secrets.
  std::vector<std::string> save_sample() {
    Document doc = testing::sample_document(6, 3);
    EXPECT_TRUE(_safe_write_json(path_, doc).ok);
    return secrets_of(doc.to_json());
  }
};

TEST_F(SiteSecretsTest, TheStoreGivesBackWhatWasStoredAndHoldsNoPlainSecret) {
  EXPECT_FALSE(load_site_secrets(dir_).has_value());
  save_site_secrets(dir_, {SITE_B, INITIAL_A});
  const std::optional<SiteSecrets> back = load_site_secrets(dir_);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->passphrase, SITE_B);
  EXPECT_EQ(back->initial_password, INITIAL_A);
  // Neither secret stands anywhere in the folder, in any file.
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = read_bytes(entry.path());
    EXPECT_EQ(bytes.find(SITE_B), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(INITIAL_A), std::string::npos) << entry.path();
  }
  // Stored again: replaced whole.
  save_site_secrets(dir_, {SITE_A, "second"});
  EXPECT_EQ(load_site_secrets(dir_)->passphrase, SITE_A);
  EXPECT_TRUE(testing::temp_files_in(dir_).empty());
}

TEST_F(SiteSecretsTest, ValuesThatCannotServeAreRefusedAndTheStoreStaysAsItWas) {
  save_site_secrets(dir_, {SITE_A, INITIAL_A});
  const std::string stored = read_bytes(site_secrets_path(dir_));
  static const struct {
    const char* passphrase;
    const char* initial;
  } refused[] = {
      {"elevenchars", "ok"},        // one character short
      {"ก ข ค ง จ", "ok"},          // 9 characters in 25 bytes: characters count, not bytes
      {"twelve chars\nx", "ok"},    // a line break could never come back from the store
      {"twelve chars", ""},         // no initial password
      {"twelve chars", " padded"},  // the login window trims what is typed: never matches
      {"twelve chars", "tab\tinside"},
  };
  for (const auto& c : refused) {
    EXPECT_THROW(save_site_secrets(dir_, {c.passphrase, c.initial}), std::runtime_error)
        << c.passphrase << " / " << c.initial;
  }
  EXPECT_EQ(read_bytes(site_secrets_path(dir_)), stored);
  // The shortest that serves: twelve characters, Thai ones included.
  EXPECT_FALSE(passphrase_problem("กขคงจฉชซฌญฎฏ").has_value());
  EXPECT_FALSE(passphrase_problem("twelve chars").has_value());
}

TEST_F(SiteSecretsTest, AStoreThatDoesNotOpenStopsTheStartInsteadOfFallingBack) {
  save_site_secrets(dir_, {SITE_A, INITIAL_A});
  // Bytes protected for another user or PC open to nothing, as these do.
  write_bytes(site_secrets_path(dir_), "not protected for this user");
  try {
    load_site_secrets(dir_);
    FAIL() << "a damaged store was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(site_secrets_path(dir_).filename().string()),
              std::string::npos)
        << e.what();
  }
}

TEST_F(SiteSecretsTest, TwoInstallationsEachSealUnderTheirOwnPassphrase) {
  const fs::path other = scratch_.path() / "other" / "Varnock";
  fs::create_directories(other);
  const fs::path other_path = other / "config.json";
  use_site_secrets(SITE_A, INITIAL_A);
  const std::vector<std::string> plain = save_sample();
  use_site_secrets(SITE_B, "first-login-B");
  Document doc_b = testing::sample_document(6, 3);
  ASSERT_TRUE(_safe_write_json(other_path, doc_b).ok);

  EXPECT_EQ(secrets_of(file_unsealed_under(path_, SITE_A)), plain);
  EXPECT_EQ(secrets_of(file_unsealed_under(other_path, SITE_B)), plain);
  for (const std::string_view wrong : {std::string_view(SITE_B), builtin_enc_password()}) {
    const std::vector<std::string> seen = secrets_of(file_unsealed_under(path_, wrong));
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] == "\"\"") continue;  // empty text is never sealed
      EXPECT_NE(seen[i], plain[i]) << i;
    }
  }
  const std::optional<Json> file_a = read_config_json(path_);
  ASSERT_TRUE(file_a.has_value());
  EXPECT_TRUE(opens_under(*file_a, SITE_A));
  EXPECT_FALSE(opens_under(*file_a, SITE_B));
  EXPECT_FALSE(opens_under(*file_a, builtin_enc_password()));
}

// The default document has the fewest and shortest secrets ("root", "hos", the initial password):
// the hardest case for telling the right passphrase from a wrong one.
TEST_F(SiteSecretsTest, AWrongPassphraseNeverPassesForTheRightOneOnTheDefaultDocument) {
  use_site_secrets(SITE_A, INITIAL_A);
  Document fresh(DEFAULT_CFG());
  ASSERT_TRUE(_safe_write_json(path_, fresh).ok);
  const std::optional<Json> file = read_config_json(path_);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(opens_under(*file, SITE_A));
  std::mt19937 random(2567);
  std::uniform_int_distribution<int> printable(0x21, 0x7e);
  for (int round = 0; round < 500; ++round) {
    std::string wrong(14, ' ');
    for (char& c : wrong) c = static_cast<char>(printable(random));
    EXPECT_FALSE(opens_under(*file, wrong)) << wrong;
  }
  // Plain values and broken Base64 tell nothing either way.
  EXPECT_TRUE(opens_under(Json::parse(R"({"db": {"user": "root", "password": "enc$@@"}})"), "x"));
}

TEST_F(SiteSecretsTest, AFileFromBeforeSiteSecretsIsSealedAnewUnderTheSites) {
  const std::vector<std::string> plain = save_sample();  // under the built-in passphrase
  const std::string before = read_bytes(path_);
  use_site_secrets(SITE_A, INITIAL_A);
  ASSERT_TRUE(opens_under(*read_config_json(path_), builtin_enc_password()));

  ASSERT_TRUE(reseal_config_file(path_, builtin_enc_password()).ok);
  EXPECT_EQ(read_bytes(bak_), before);  // the file as it was comes first
  EXPECT_TRUE(opens_under(*read_config_json(path_), SITE_A));
  EXPECT_EQ(secrets_of(file_unsealed_under(path_, SITE_A)), plain);
  EXPECT_EQ(secrets_of(load_config_from(path_).to_json()), plain);
}

TEST_F(SiteSecretsTest, AForeignFileOpensOnlyUnderItsPassphraseAndIsThenSealedUnderThisSites) {
  use_site_secrets(SITE_B, "first-login-B");  // the PC the file comes from
  const std::vector<std::string> plain = save_sample();
  const std::string foreign = read_bytes(path_);
  use_site_secrets(SITE_A, INITIAL_A);

  const std::optional<Json> file = read_config_json(path_);
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(opens_under(*file, SITE_A));
  EXPECT_FALSE(opens_under(*file, builtin_enc_password()));
  EXPECT_FALSE(opens_under(*file, "a wrong guess"));
  EXPECT_EQ(read_bytes(path_), foreign);  // looking changes nothing

  ASSERT_TRUE(reseal_config_file(path_, SITE_B).ok);
  EXPECT_EQ(secrets_of(file_unsealed_under(path_, SITE_A)), plain);
  EXPECT_EQ(read_bytes(bak_), foreign);
}

TEST_F(SiteSecretsTest, ChangingThePassphraseResealsEveryMemberInOneSaveAndStoresIt) {
  const std::vector<std::string> plain = save_sample();  // an installation of today
  Document doc = load_config_from(path_);
  ASSERT_EQ(secrets_of(doc.to_json()), plain);

  ASSERT_TRUE(change_passphrase(doc, path_, SITE_A).ok);
  EXPECT_EQ(enc_password(), SITE_A);
  EXPECT_EQ(load_site_secrets(dir_)->passphrase, SITE_A);
  EXPECT_EQ(load_site_secrets(dir_)->initial_password, builtin_initial_password());
  EXPECT_EQ(secrets_of(file_unsealed_under(path_, SITE_A)), plain);
  EXPECT_FALSE(opens_under(*read_config_json(path_), builtin_enc_password()));

  // A passphrase that cannot serve changes nothing.
  const std::string file_before = read_bytes(path_);
  EXPECT_FALSE(change_passphrase(doc, path_, "short").ok);
  EXPECT_EQ(enc_password(), SITE_A);
  EXPECT_EQ(read_bytes(path_), file_before);
}

}  // namespace
}  // namespace varnock::config
