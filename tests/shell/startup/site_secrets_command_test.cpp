// `varnock --new-site-secrets` run as an unattended install runs it: the real executable (a
// window program on Windows) with its standard input redirected, for two installations.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/site_secrets.h"
#include "shell/executable_path.h"
#include "tests/support/test_env.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The Windows build puts the test programs beside varnock.exe.
fs::path program() {
  return executable_path().parent_path() / "varnock.exe";
}
// cmd.exe /c drops the outer quotes of a command line that begins with one.
FILE* open_pipe(const std::string& command) {
  return _popen(("\"" + command + "\"").c_str(), "wb");
}
int close_pipe(FILE* pipe) {
  return _pclose(pipe);
}
#else
fs::path program() {
  return fs::path(VARNOCK_BINARY_DIR) / "varnock";
}
FILE* open_pipe(const std::string& command) {
  return popen(command.c_str(), "w");
}
int close_pipe(FILE* pipe) {
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program for the profile `appdata` with `input` on its standard input; its exit code.
// What it says goes to `said`.
int run_program(const fs::path& appdata, const std::string& input, const fs::path& said) {
  const test::ScopedEnv env("APPDATA", appdata.string());
  const std::string command =
      "\"" + program().string() + "\" --new-site-secrets 2>\"" + said.string() + "\"";
  FILE* pipe = open_pipe(command);
  if (pipe == nullptr) return -1;
  std::fwrite(input.data(), 1, input.size(), pipe);
  return close_pipe(pipe);
}

TEST(NewSiteSecrets, TwoInstallationsTakeTheirOwnFromStandardInputAndNoFileShowsThem) {
  const fs::path root = test::make_temp_dir("varnock-site-secrets-");
  const fs::path said = root / "said.txt";
  struct Site {
    const char* folder;
    const char* passphrase;
    const char* initial;
    const char* line_end;
  };
  static constexpr Site sites[] = {
      {"a", "ward A passphrase", "first-A", "\n"},
      {"b", "โรงพยาบาลบี 2567", "first-B", "\r\n"},  // a pipe from Windows ends lines with CR LF
  };
  for (const Site& site : sites) {
    const std::string input =
        std::string(site.passphrase) + site.line_end + site.initial + site.line_end;
    ASSERT_EQ(run_program(root / site.folder, input, said), 0) << read_file(said);
  }
  for (const Site& site : sites) {
    const fs::path dir = root / site.folder / "Varnock";
    const std::optional<config::SiteSecrets> stored = config::load_site_secrets(dir);
    ASSERT_TRUE(stored.has_value()) << site.folder;
    EXPECT_EQ(stored->passphrase, site.passphrase);
    EXPECT_EQ(stored->initial_password, site.initial);
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string bytes = read_file(entry.path());
      EXPECT_EQ(bytes.find(site.passphrase), std::string::npos) << entry.path();
    }
  }

  // A site that has its secrets keeps them: the administrator settings change the passphrase.
  EXPECT_EQ(run_program(root / "a", "another passphrase\nother\n", said), 3);
  EXPECT_EQ(config::load_site_secrets(root / "a" / "Varnock")->passphrase, "ward A passphrase");

  // Refused: nothing stored, and what was typed is not repeated.
  static constexpr const char* refused[] = {"short pass\nfirst\n", "long enough passphrase\n", ""};
  for (const char* input : refused) {
    const fs::path appdata = root / "refused";
    EXPECT_EQ(run_program(appdata, input, said), 2) << input;
    EXPECT_FALSE(fs::exists(config::site_secrets_path(appdata / "Varnock"))) << input;
    EXPECT_EQ(read_file(said).find("short pass"), std::string::npos) << read_file(said);
  }
  fs::remove_all(root);
}

// packaging/windows/check-site-secrets runs this in each of its Wine prefixes, after the setup's
// hand-over stored that prefix's secrets; elsewhere there is nothing to check.
TEST(NewSiteSecrets, ThisUsersStoreOpensToTheValuesHandedOver) {
  const std::optional<std::string> expected = test::get_env("VARNOCK_EXPECTED_SITE_PASSPHRASE");
  if (!expected) GTEST_SKIP() << "run by packaging/windows/check-site-secrets";
  const std::optional<std::string> appdata = test::get_env("APPDATA");
  ASSERT_TRUE(appdata.has_value());
  // The variable's text is UTF-8: a Thai user name stands in it.
  const fs::path folder = fs::path(std::u8string(appdata->begin(), appdata->end())) / "Varnock";
  const std::optional<config::SiteSecrets> stored = config::load_site_secrets(folder);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->passphrase, *expected);
  EXPECT_EQ(stored->initial_password, test::get_env("VARNOCK_EXPECTED_SITE_INITIAL"));
}

}  // namespace
}  // namespace varnock::shell
