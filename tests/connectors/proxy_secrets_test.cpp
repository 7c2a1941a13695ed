// What a proxy look-up and a failed delivery may show: the computer's own look-up (and any proxy
// script behind it) sees the scheme and host alone, and no failure text holds the bot token or
// the proxy's user or password, however odd they are.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "connectors/errors.h"
#include "connectors/global_init.h"
#include "connectors/proxy_choice.h"
#include "connectors/telegram.h"
#include "tests/support/connect_proxy.h"
#include "tests/support/fake_bot_api.h"
#include "util/percent_encoding.h"

namespace varnock::connectors {
namespace {

using test::ConnectProxy;

const std::string token = "7654321:SECRET-token_do-not-leak";

std::optional<std::string> no_environment(const char*) {
  return std::nullopt;
}

// The failure text of a delivery that must fail.
std::string failure_of(const NetworkRoute& network, const std::string& api_url) {
  DeliveryLimits limits;
  limits.connect_timeout = std::chrono::milliseconds(5000);
  limits.request_timeout = std::chrono::milliseconds(8000);
  try {
    _tg_send(token, "-100", "x", api_url, limits, network);
  } catch (const TelegramError& failure) {
    return failure.what();
  }
  ADD_FAILURE() << "the delivery did not fail";
  return {};
}

TEST(SystemProxyLookUp, SeesTheSchemeAndHostAloneAndNeverTheToken) {
  global_init();
  struct Case {
    const char* api_url;
    const char* origin;
  };
  const Case cases[] = {
      {"https://api.telegram.test", "https://api.telegram.test/"},
      {"https://API.Telegram.test:8443/relay/", "https://api.telegram.test:8443/"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    NetworkRoute network;
    network.env = no_environment;
    network.system = [&asked](const std::string& origin,
                              const std::string& host) -> std::optional<SystemProxy> {
      asked.push_back(origin + " " + host);
      return SystemProxy{"127.0.0.1:9", "the look-up under test"};
    };
    const std::string failure = failure_of(network, c.api_url);
    ASSERT_EQ(asked.size(), 1u) << c.api_url;
    EXPECT_EQ(asked.front(), std::string(c.origin) + " api.telegram.test") << c.api_url;
    EXPECT_NE(failure.find("(from the look-up under test)"), std::string::npos) << failure;
  }
}

// User and password pairs an operator may have, written in the address as they are or
// percent-encoded.
struct OddSignIn {
  const char* name;
  std::string user;
  std::string password;
  bool encoded;
};

const OddSignIn ODD_SIGN_INS[] = {
    {"slash", "ward/nurse", "pa/ss/word", false},
    {"at", "nurse@ward", "p@ss@word", false},
    {"colon", "nurse-ward", "pa:ss:word", false},
    {"percent", "nurse%ward", "50%off-now", false},
    {"hash", "nurse#ward", "pa#ss#word", false},
    {"thai", "สมชาย-ward", "รหัสลับ/ยาว", false},
    {"every one, encoded", "ward/nurse@x:y", "p@/:%#รหัส", true},
};

std::string userinfo(const OddSignIn& s) {
  if (!s.encoded) return s.user + ":" + s.password + "@";
  return util::percent_encode(s.user) + ":" + util::percent_encode(s.password) + "@";
}

// Every form in which the sign-in could leak.
std::vector<std::string> leak_forms(const OddSignIn& s) {
  std::vector<std::string> forms;
  for (const std::string& secret : {s.user, s.password}) {
    forms.push_back(secret);
    forms.push_back(util::percent_encode(secret));
  }
  forms.push_back("SECRET");
  return forms;
}

class ProxyFailureTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { global_init(); }
  test::FakeBotApi plain;  // where tunnels lead: no TLS there, so the handshake fails
};

TEST_F(ProxyFailureTexts, HoldNoUserPasswordOrTokenWhateverFailed) {
  const std::string closed = [] {
    ConnectProxy gone({1, {}, false});
    return "127.0.0.1:" + std::to_string(gone.port());
  }();
  ConnectProxy asking({plain.port(), {}, true});
  for (const OddSignIn& s : ODD_SIGN_INS) {
    ConnectProxy signing_in({plain.port(), s.user + ":" + s.password, false});
    const std::string in = userinfo(s);
    struct Kind {
      const char* name;
      std::string address;   // http:// is added for the setting's cases
      const char* expected;  // a piece of the failure text, to be sure which failure it was
    };
    const Kind kinds[] = {
        {"bad syntax", in + "proxy.invalid", "not valid"},
        {"unreachable host", in + "proxy.invalid:3128", "could not be found"},
        {"refused", in + closed, "is unreachable"},
        {"407", in + "127.0.0.1:" + std::to_string(asking.port()), "407"},
        {"TLS failure", in + "127.0.0.1:" + std::to_string(signing_in.port()), "through the proxy"},
    };
    for (const Kind& kind : kinds) {
      NetworkRoute from_setting;
      from_setting.env = no_environment;
      from_setting.proxy_setting = "http://" + kind.address;
      NetworkRoute from_environment;
      const std::string variable_value = "http://" + kind.address;
      from_environment.env = [variable_value](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "https_proxy") return variable_value;
        return std::nullopt;
      };
      for (const auto& [source, network] :
           {std::pair{"setting", from_setting}, std::pair{"environment", from_environment}}) {
        const std::string text = failure_of(network, "https://api.telegram.test");
        const std::string label = std::string(s.name) + ", " + kind.name + ", " + source;
        for (const std::string& form : leak_forms(s))
          EXPECT_EQ(text.find(form), std::string::npos) << label << ": " << text;
        // A malformed address from the environment is handed on and fails as unreachable.
        if (std::string(source) == "setting" || std::string(kind.name) != "bad syntax") {
          EXPECT_NE(text.find(kind.expected), std::string::npos) << label << ": " << text;
        }
      }
    }
  }
  // An environment address whose scheme libcurl does not speak.
  for (const OddSignIn& s : ODD_SIGN_INS) {
    NetworkRoute network;
    const std::string value = "gopher://" + userinfo(s) + "127.0.0.1:9";
    network.env = [value](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "https_proxy") return value;
      return std::nullopt;
    };
    const std::string text = failure_of(network, "https://api.telegram.test");
    for (const std::string& form : leak_forms(s))
      EXPECT_EQ(text.find(form), std::string::npos) << s.name << ", unsupported scheme: " << text;
    EXPECT_NE(text.find("gopher"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace varnock::connectors
