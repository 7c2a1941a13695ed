// Before the login window: the site's secrets asked for at a first start, a config.json written
// under the built-in passphrase sealed anew, and a foreign one asked for. The prompts are answered
// the way a user answers them; each test runs in a process and profile of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_passphrase.h"
#include "config/install_settings.h"
#include "config/paths.h"
#include "config/site_secrets.h"
#include "shell/site_secrets_start.h"
#include "tests/support/tk_harness.h"
#include "tests/ui/dialogs/fresh_profile.h"
#include "ui/dialogs/password_prompt.h"
#include "ui/dialogs/secret_prompt.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* SITE = "this site's passphrase";
constexpr const char* FOREIGN = "the other PC's passphrase";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SiteSecretsStart : public ::testing::Test {
 protected:
  SiteSecretsStart() { test::fresh_appdata(); }
  void TearDown() override { config::use_builtin_secrets(); }

  // Answers `command` from `answers` in order; a call beyond them fails the test.
  void answer(std::string_view command, std::vector<std::string> answers) {
    answers_ = std::move(answers);
    in.command(command, [this](const ui::tk::Args&) {
      ++asked;
      if (on_ask) on_ask();
      if (answers_.empty()) {
        ADD_FAILURE() << "asked once more than expected";
        return std::string("cancel {}");
      }
      std::string reply = answers_.front();
      answers_.erase(answers_.begin());
      return reply;
    });
  }

  // config.json written with a sample of secrets under `passphrase`; its secrets.
  config::Json write_config_under(std::string_view passphrase) {
    config::use_site_secrets(passphrase, "");
    config::Document doc(config::Json::parse(R"({
      "db": {"host": "db", "port": 3306, "user": "reporter", "password": "pw-ผ่าน", "database": "hos"},
      "telegram": {"unit": "u", "bot_token": "123:ABC", "chat_id": "-1"},
      "users": [{"username": "tg", "password": "tg-own"}]})"));
    EXPECT_TRUE(config::save_config(doc).ok);
    config::use_builtin_secrets();
    return doc.to_json();
  }

  const fs::path path = config::CONFIG_PATH();
  const fs::path dir = path.parent_path();
  test::TkHarness tk;
  ui::tk::Interp& in = tk.interp();
  std::vector<std::string> notes;
  int asked = 0;
  std::function<void()> on_ask;

 private:
  std::vector<std::string> answers_;
};

TEST_F(SiteSecretsStart, AFirstStartAsksForTheSecretsUntilTheyServeAndStoresThem) {
  answer(ui::SECRETS_PROMPT_COMMAND,
         {"ok {short one} {short one} {first-1} {first-1}",
          "ok {site passphrase 1} {site passphrase 2} {first-1} {first-1}",
          "ok {site passphrase 1} {site passphrase 1} {first-1} {first-1}"});
  ASSERT_TRUE(prepare_site_secrets(in, notes));
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(tk.message_boxes().calls().size(), 2u);
  EXPECT_EQ(tk.message_boxes().calls()[1].message, "รหัสผ่านผู้ดูแลที่ป้อนสองครั้งไม่ตรงกัน");
  EXPECT_EQ(config::enc_password(), "site passphrase 1");
  EXPECT_EQ(config::initial_password(), "first-1");
  EXPECT_EQ(config::load_site_secrets(dir)->passphrase, "site passphrase 1");
  // The default document comes with the site's initial password.
  EXPECT_EQ(config::load_config().root()["users"][0]["password"], "first-1");
}

TEST_F(SiteSecretsStart, CancellingTheFirstStartsQuestionEndsTheRunWithNothingWritten) {
  answer(ui::SECRETS_PROMPT_COMMAND, {"cancel"});
  EXPECT_FALSE(prepare_site_secrets(in, notes));
  EXPECT_FALSE(fs::exists(config::site_secrets_path(dir)));
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SiteSecretsStart,
       AFileUnderTheBuiltInPassphraseOpensAsBeforeAndIsSealedAnewOnceTheSiteHasItsOwn) {
  const config::Json plain = write_config_under(config::builtin_enc_password());
  const std::string before = read_file(path);
  answer(ui::PASSWORD_PROMPT_COMMAND, {});  // never asked
  answer(ui::SECRETS_PROMPT_COMMAND, {});

  ASSERT_TRUE(prepare_site_secrets(in, notes));  // no site secrets yet: runs as it always did
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(config::enc_password(), config::builtin_enc_password());

  config::save_site_secrets(dir, {SITE, "first-1"});
  ASSERT_TRUE(prepare_site_secrets(in, notes));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(read_file(dir / "config.bak"), before);
  EXPECT_TRUE(config::opens_under(*config::read_config_json(path), SITE));
  EXPECT_EQ(config::load_config().to_json()["db"], plain["db"]);
  EXPECT_EQ(notes.size(), 1u);
}

TEST_F(SiteSecretsStart, AForeignFileIsAskedForAndUntouchedUntilItsPassphraseIsGiven) {
  config::save_site_secrets(dir, {SITE, "first-1"});
  const config::Json plain = write_config_under(FOREIGN);
  const std::string foreign = read_file(path);

  // Cancelled: the file is set aside whole as config.bak, and the run starts afresh.
  answer(ui::PASSWORD_PROMPT_COMMAND, {"cancel {}"});
  ASSERT_TRUE(prepare_site_secrets(in, notes));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(read_file(dir / "config.bak"), foreign);
  ASSERT_EQ(notes.size(), 1u);

  // Given back, then asked again: two wrong answers, then the right one.
  fs::rename(dir / "config.bak", path);
  tk.message_boxes().clear();
  asked = 0;
  on_ask = [&] { EXPECT_EQ(read_file(path), foreign) << "changed while asking"; };
  answer(ui::PASSWORD_PROMPT_COMMAND,
         {"ok {a wrong guess}", "ok {" + std::string(config::builtin_enc_password()) + "}",
          std::string("ok {") + FOREIGN + "}"});
  ASSERT_TRUE(prepare_site_secrets(in, notes));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(tk.message_boxes().calls().size(), 2u);
  EXPECT_TRUE(config::opens_under(*config::read_config_json(path), SITE));
  const config::Json now = config::load_config().to_json();
  EXPECT_EQ(now["db"], plain["db"]);
  EXPECT_EQ(now["telegram"]["bot_token"], "123:ABC");
  EXPECT_EQ(now["users"][0]["password"], "tg-own");
}

TEST_F(SiteSecretsStart, AStoreThatDoesNotOpenStopsTheRunWithAMessage) {
  fs::create_directories(dir);
  std::ofstream(config::site_secrets_path(dir), std::ios::binary) << "not for this user";
  EXPECT_FALSE(prepare_site_secrets(in, notes));
  ASSERT_EQ(tk.message_boxes().calls().size(), 1u);
  EXPECT_EQ(tk.message_boxes().calls()[0].icon, "error");
  EXPECT_EQ(config::enc_password(), config::builtin_enc_password());
}

// A value edited by hand into something no typing makes (a control character) fails the test under
// the right passphrase too: the administrator's own passphrase then opens the file as it is.
TEST_F(SiteSecretsStart, ThisSitesOwnPassphraseOpensAFileThatOnlyLooksForeign) {
  config::save_site_secrets(dir, {SITE, "first-1"});
  config::use_site_secrets(SITE, "");
  config::Document doc(config::Json::parse(R"({"users": [{"username": "tg", "password": "x"}]})"));
  doc.root()["users"][0]["password"] = std::string("bell\x07");
  ASSERT_TRUE(config::save_config(doc).ok);
  config::use_builtin_secrets();
  answer(ui::PASSWORD_PROMPT_COMMAND, {std::string("ok {") + SITE + "}"});
  ASSERT_TRUE(prepare_site_secrets(in, notes));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(tk.message_boxes().calls().empty());
  EXPECT_EQ(config::load_config().root()["users"][0]["password"], "bell\x07");
}

}  // namespace
}  // namespace varnock::shell
