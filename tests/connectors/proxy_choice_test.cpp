#include <curl/curl.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "connectors/errors.h"
#include "connectors/proxy_choice.h"
#include "connectors/proxy_setting.h"
#include "connectors/system_network.h"
#include "tests/support/test_env.h"

namespace varnock::connectors {
namespace {

using Environment = std::map<std::string, std::string>;

EnvReader reader(const Environment& environment) {
  return [environment](const char* name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
}

constexpr const char* TELEGRAM = "https://api.telegram.org";

TEST(ProxySetting, ReadsItsThreeForms) {
  struct Case {
    const char* text;
    std::optional<ProxySetting::Mode> mode;  // nothing: not a valid setting
    const char* address = "";
    const char* user = "";
    const char* password = "";
  };
  using Mode = ProxySetting::Mode;
  const Case cases[] = {
      {"", Mode::automatic},
      {"  ", Mode::automatic},
      {"direct", Mode::direct},
      {" DIRECT ", Mode::direct},
      {"http://proxy.hospital.local:8080", Mode::fixed, "http://proxy.hospital.local:8080"},
      {"HTTP://10.0.0.1:3128/", Mode::fixed, "http://10.0.0.1:3128"},
      {"http://[fd00::1]:3128", Mode::fixed, "http://[fd00::1]:3128"},
      {"http://somchai:s%40cret:x@proxy:8080", Mode::fixed, "http://proxy:8080", "somchai",
       "s@cret:x"},
      {"http://somchai:p@ss@proxy:8080", Mode::fixed, "http://proxy:8080", "somchai", "p@ss"},
      {"http://somchai@proxy:8080", Mode::fixed, "http://proxy:8080", "somchai", ""},
      {"proxy:8080", std::nullopt},
      {"https://proxy:8080", std::nullopt},
      {"socks5://proxy:1080", std::nullopt},
      {"http://proxy", std::nullopt},
      {"http://proxy:0", std::nullopt},
      {"http://proxy:65536", std::nullopt},
      {"http://proxy:80/path", std::nullopt},
      {"http://:pw@proxy:80", std::nullopt},
      // Typed without encoding: "/", "#", a "%" that starts no "%XX", Thai.
      {"http://u:%zz@proxy:80", Mode::fixed, "http://proxy:80", "u", "%zz"},
      {"http://ward/1:pa/ss#x@proxy:80/", Mode::fixed, "http://proxy:80", "ward/1", "pa/ss#x"},
      {"http://สมชาย:รหัส@proxy:80", Mode::fixed, "http://proxy:80", "สมชาย", "รหัส"},
      {"automatic", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = read_proxy_setting(c.text);
    ASSERT_EQ(read.has_value(), c.mode.has_value()) << c.text;
    if (!read) continue;
    EXPECT_EQ(read->mode, *c.mode) << c.text;
    EXPECT_EQ(read->address, c.address) << c.text;
    EXPECT_EQ(read->user, c.user) << c.text;
    EXPECT_EQ(read->password, c.password) << c.text;
  }
}

TEST(ProxySetting, DialogFieldsSplitAndJoinWithThePasswordApart) {
  const std::string stored = "http://som%20chai:p%40ss%3Aw0rd@proxy:8080";
  const ProxyFields fields = split_proxy_setting(stored);
  EXPECT_EQ(fields.address, "http://som%20chai@proxy:8080");
  EXPECT_EQ(fields.password, "p@ss:w0rd");
  EXPECT_EQ(join_proxy_setting(fields.address, fields.password), stored);
  EXPECT_EQ(read_proxy_setting(*join_proxy_setting(fields.address, fields.password))->password,
            "p@ss:w0rd");

  EXPECT_EQ(split_proxy_setting("direct").address, "direct");
  EXPECT_EQ(join_proxy_setting(" direct ", ""), "direct");
  EXPECT_EQ(join_proxy_setting("", ""), "");
  EXPECT_EQ(join_proxy_setting("http://proxy:8080", ""), "http://proxy:8080");
  // A password needs a user to go with, and only one password may be given.
  EXPECT_EQ(join_proxy_setting("http://proxy:8080", "pw"), std::nullopt);
  EXPECT_EQ(join_proxy_setting("direct", "pw"), std::nullopt);
  EXPECT_EQ(join_proxy_setting("http://u:a@proxy:8080", "b"), std::nullopt);
  EXPECT_EQ(join_proxy_setting("proxy:8080", ""), std::nullopt);
}

TEST(ProxySetting, AStoredSettingThatIsNotValidNeverShowsItsPassword) {
  struct Case {
    const char* stored;
    const char* address;
    const char* password;
  };
  const Case cases[] = {
      {"http://u:pa/ss@proxy.invalid", "http://u@proxy.invalid", "pa/ss"},
      {"socks5://u:p%40ss@proxy:1080", "socks5://u@proxy:1080", "p@ss"},
      {"u:p@ss@proxy", "u@proxy", "p@ss"},
      {"http://proxy", "http://proxy", ""},
  };
  for (const Case& c : cases) {
    const ProxyFields fields = split_proxy_setting(c.stored);
    EXPECT_TRUE(fields.not_valid) << c.stored;
    EXPECT_EQ(fields.address, c.address) << c.stored;
    EXPECT_EQ(fields.password, c.password) << c.stored;
  }
  EXPECT_FALSE(split_proxy_setting("http://u:pw@proxy:8080").not_valid);
  // Once the address is mended, the password that was moved aside goes back with it.
  const ProxyFields moved = split_proxy_setting("http://u:pa/ss@proxy.invalid");
  EXPECT_EQ(join_proxy_setting("http://u@proxy.invalid:3128", moved.password),
            "http://u:pa%2Fss@proxy.invalid:3128");
}

TEST(ProxyChoice, SettingThenEnvironmentThenSystemThenDirect) {
  struct Case {
    const char* name;
    const char* setting;
    Environment environment;
    const char* url;
    const char* proxy;  // "" = direct
    ProxySource source;
    const char* origin;
  };
  const Environment https_and_all = {{"https_proxy", "http://env-https:3128"},
                                     {"HTTPS_PROXY", "http://env-HTTPS:3128"},
                                     {"all_proxy", "http://env-all:3128"}};
  const Case cases[] = {
      {"setting first", "http://set:8080", https_and_all, TELEGRAM, "http://set:8080",
       ProxySource::setting, "the setting \"telegram_proxy\""},
      {"setting direct beats the environment", "direct", https_and_all, TELEGRAM, "",
       ProxySource::setting, "the setting \"telegram_proxy\""},
      {"lower case first", "", https_and_all, TELEGRAM, "http://env-https:3128",
       ProxySource::environment, "the environment variable https_proxy"},
      {"then capitals",
       "",
       {{"HTTPS_PROXY", "env:1"}, {"all_proxy", "all:1"}},
       TELEGRAM,
       "env:1",
       ProxySource::environment,
       "the environment variable HTTPS_PROXY"},
      {"then all_proxy",
       "",
       {{"all_proxy", "all:1"}, {"ALL_PROXY", "ALL:1"}},
       TELEGRAM,
       "all:1",
       ProxySource::environment,
       "the environment variable all_proxy"},
      {"empty variables are skipped",
       "",
       {{"https_proxy", " "}, {"ALL_PROXY", "ALL:1"}},
       TELEGRAM,
       "ALL:1",
       ProxySource::environment,
       "the environment variable ALL_PROXY"},
      {"http_proxy is not for https",
       "",
       {{"http_proxy", "plain:1"}},
       TELEGRAM,
       "",
       ProxySource::none,
       ""},
      {"no_proxy domain",
       "",
       {{"https_proxy", "p:1"}, {"no_proxy", "localdomain, .telegram.org"}},
       TELEGRAM,
       "",
       ProxySource::environment,
       "the environment variable https_proxy with no_proxy"},
      {"NO_PROXY star",
       "",
       {{"https_proxy", "p:1"}, {"NO_PROXY", "*"}},
       TELEGRAM,
       "",
       ProxySource::environment,
       "the environment variable https_proxy with NO_PROXY"},
      {"no_proxy elsewhere",
       "",
       {{"https_proxy", "p:1"}, {"no_proxy", "legram.org,example.com"}},
       TELEGRAM,
       "p:1",
       ProxySource::environment,
       "the environment variable https_proxy"},
      {"loopback beats the setting", "http://set:8080", https_and_all, "https://127.0.0.1:8443", "",
       ProxySource::none, ""},
      {"localhost beats the environment", "", https_and_all, "http://localhost:8081", "",
       ProxySource::none, ""},
      {"::1 too", "", https_and_all, "https://[::1]:8443", "", ProxySource::none, ""},
      {"nothing anywhere", "", {}, TELEGRAM, "", ProxySource::none, ""},
  };
  for (const Case& c : cases) {
    const ProxyChoice choice = choose_proxy(c.url, c.setting, reader(c.environment));
#ifdef _WIN32
    // Windows' own settings come after the environment; this prefix names no proxy.
    if (c.source == ProxySource::none && choice.source == ProxySource::system) continue;
#endif
    EXPECT_EQ(choice.proxy, c.proxy) << c.name;
    EXPECT_EQ(choice.source, c.source) << c.name;
    EXPECT_EQ(choice.origin, c.origin) << c.name;
  }
}

TEST(ProxyChoice, CredentialsStayOutOfEveryShownText) {
  const ProxyChoice from_setting =
      choose_proxy(TELEGRAM, "http://somchai:Secret-42@proxy:8080", reader({}));
  EXPECT_EQ(from_setting.proxy, "http://proxy:8080");
  EXPECT_EQ(from_setting.user, "somchai");
  EXPECT_EQ(from_setting.password, "Secret-42");
  EXPECT_EQ(through_proxy_text(from_setting),
            " through the proxy http://proxy:8080 (from the setting \"telegram_proxy\")");

  // Read whole (the last "@" ends the password) and handed to libcurl apart from the address.
  const ProxyChoice from_environment =
      choose_proxy(TELEGRAM, "", reader({{"HTTPS_PROXY", "http://u:Sec/ret@42@env:3128"}}));
  EXPECT_EQ(from_environment.proxy, "http://env:3128");
  EXPECT_EQ(from_environment.shown, "http://env:3128");
  EXPECT_EQ(from_environment.user, "u");
  EXPECT_EQ(from_environment.password, "Sec/ret@42");
  const ProxyChoice encoded =
      choose_proxy(TELEGRAM, "", reader({{"https_proxy", "u%40x:p%2F1%3A@env:3128"}}));
  EXPECT_EQ(encoded.proxy, "env:3128");
  EXPECT_EQ(encoded.user, "u@x");
  EXPECT_EQ(encoded.password, "p/1:");

  // A faulty setting is named, never repeated: it may hold a password.
  try {
    choose_proxy(TELEGRAM, "http://u:Secret-42@proxy", reader({}));
    ADD_FAILURE() << "a setting without a port was accepted";
  } catch (const TelegramError& failure) {
    const std::string text = failure.what();
    EXPECT_NE(text.find("\"telegram_proxy\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
  }
}

TEST(ProxyChoice, ReadsTheProcessEnvironment) {
  // Lower case, the first looked at (on Windows names are not told apart by case anyway).
  const test::ScopedEnv https("https_proxy", "http://from-env:3128");
  const ProxyChoice choice = choose_proxy(TELEGRAM, "");
  EXPECT_EQ(choice.proxy, "http://from-env:3128");
  EXPECT_EQ(choice.origin, "the environment variable https_proxy");
}

TEST(ProxyChoice, NoProxyListsMatchHostsAndDomains) {
  struct Case {
    const char* host;
    const char* list;
    bool bypassed;
  };
  const Case cases[] = {
      {"api.telegram.org", "telegram.org", true},
      {"api.telegram.org", ".telegram.org", true},
      {"api.telegram.org", "*.telegram.org", true},
      {"api.telegram.org", "api.telegram.org:443", true},
      {"api.telegram.org", "API.Telegram.ORG", true},
      {"api.telegram.org", "legram.org", false},
      {"api.telegram.org", "a, b ,\tc", false},
      {"api.telegram.org", " x.test,telegram.org ", true},
      {"api.telegram.org", "", false},
      {"api.telegram.org", "*", true},
      {"api.telegram.org", "org*", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(no_proxy_matches(c.host, c.list), c.bypassed) << c.host << " / " << c.list;
}

TEST(SystemNetwork, RevocationIsCheckedAsWellAsItCanBeOnWindows) {
#ifdef _WIN32
  EXPECT_EQ(system_ssl_options(), static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  EXPECT_TRUE(proxy_sign_in_as_system_user());
#else
  EXPECT_EQ(system_ssl_options(), 0L);
  EXPECT_FALSE(proxy_sign_in_as_system_user());
#endif
}

}  // namespace
}  // namespace varnock::connectors
