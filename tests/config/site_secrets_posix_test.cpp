// The site's store against another user, and a kill in the middle of a change of the passphrase
// (forked children, POSIX).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "config/config_file.h"
#include "config/config_passphrase.h"
#include "config/install_settings.h"
#include "config/site_secrets.h"
#include "config_test_support.h"
#include "posix_child.h"

namespace varnock::config {
namespace {

namespace fs = std::filesystem;

class SiteSecretsPosix : public testing::ConfigFileTest {
 protected:
  void TearDown() override { use_builtin_secrets(); }
};

TEST_F(SiteSecretsPosix, TheStoreIsReadableByItsOwnerAlone) {
  save_site_secrets(dir_, {"owner only passphrase", "first-login"});
  const fs::path store = site_secrets_path(dir_);
  EXPECT_EQ(testing::posix_mode(store), 0600u);
  const auto out = testing::run_unprivileged([&] {
    try {
      return load_site_secrets(dir_) ? std::string("read") : std::string("absent");
    } catch (const std::runtime_error&) {
      return std::string("refused");
    }
  });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "refused");
}

// The child changes the passphrase back and forth until it is killed; whenever that happens,
// config.json opens, whole, under one of the two passphrases, and the store names one of them.
TEST_F(SiteSecretsPosix, AKillDuringAChangeLeavesAFileThatOpensUnderTheOldOrTheNew) {
  const std::string first = "first passphrase 1", second = "second passphrase 2";
  use_site_secrets(first, "first-login");
  save_site_secrets(dir_, {first, "first-login"});
  Document doc = testing::sample_document(300, 50);
  ASSERT_TRUE(_safe_write_json(path_, doc).ok);
  const Json plain = load_config_from(path_).to_json();

  // Kill times spread over about three pairs of changes, however fast this build saves.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(change_passphrase(doc, path_, second).ok);
  ASSERT_TRUE(change_passphrase(doc, path_, first).ok);
  const auto pair = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(2567);
  std::uniform_int_distribution<long> delay_us(0, 3 * pair.count() + 1000);
  int ended_under_second = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (long i = 0;; ++i) change_passphrase(doc, path_, i % 2 ? first : second);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    const std::optional<Json> file = read_config_json(path_);
    ASSERT_TRUE(file.has_value()) << "round " << round;
    const bool under_first = opens_under(*file, first);
    const bool under_second = opens_under(*file, second);
    EXPECT_NE(under_first, under_second) << "round " << round;
    use_site_secrets(under_first ? first : second, "");
    EXPECT_EQ(load_config_from(path_).to_json(), plain) << "round " << round;
    const std::string stored = load_site_secrets(dir_)->passphrase;
    EXPECT_TRUE(stored == first || stored == second);
    ended_under_second += under_second ? 1 : 0;
    for (const auto& name : testing::temp_files_in(dir_)) fs::remove(dir_ / name);
  }
  EXPECT_GT(ended_under_second, 0);  // the child did change the file while it ran
}

}  // namespace
}  // namespace varnock::config
