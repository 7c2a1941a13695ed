// A delivery meets the proxy stand-in from each source: what the proxy is asked, and the one line
// a proxy that is down or asks for a sign-in gives. The tunnel leads to a plain HTTP server, so
// these need no TLS server and run in both builds; deliveries that go through are in
// https_delivery_test (Linux).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "connectors/errors.h"
#include "connectors/global_init.h"
#include "connectors/system_network.h"
#include "connectors/telegram.h"
#include "tests/support/connect_proxy.h"
#include "tests/support/fake_bot_api.h"
#include "tests/support/internet_options.h"

namespace varnock::connectors {
namespace {

using test::ConnectProxy;

const std::string token = "7654321:SECRET-token_do-not-leak";
// Not loopback, so a proxy is used for it, and never resolved here: only the proxy sees it.
const std::string TELEGRAM = "https://api.telegram.test";
const std::string CONNECT_LINE = "CONNECT api.telegram.test:443 HTTP/1.1";

NetworkRoute route(std::string setting, std::map<std::string, std::string> environment = {}) {
  NetworkRoute network;
  network.proxy_setting = std::move(setting);
  network.env = [environment](const char* name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    return found == environment.end() ? std::nullopt : std::optional(found->second);
  };
  return network;
}

class ProxyDelivery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { global_init(); }

  // The line of a delivery that must fail.
  static std::string failure_of(const NetworkRoute& network) {
    DeliveryLimits limits;
    limits.connect_timeout = std::chrono::milliseconds(5000);
    limits.request_timeout = std::chrono::milliseconds(8000);
    try {
      _tg_send(token, "-100", "x", TELEGRAM, limits, network);
    } catch (const TelegramError& failure) {
      const std::string text = failure.what();
      EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
      EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
      EXPECT_EQ(text.find('\n'), std::string::npos) << text;
      return text;
    }
    ADD_FAILURE() << "the delivery did not fail";
    return {};
  }

  test::FakeBotApi plain;  // where the tunnels lead: no TLS, so each delivery stops there
};

TEST_F(ProxyDelivery, EachSourcesProxyIsAskedForATunnelToTheHostAlone) {
  ConnectProxy proxy({plain.port(), {}, false});
  const std::string bare = "127.0.0.1:" + std::to_string(proxy.port());
  struct Case {
    const char* name;
    NetworkRoute network;
    std::string origin;
  };
  const Case cases[] = {
      {"setting", route(proxy.address()), "the setting \"telegram_proxy\""},
      {"https_proxy", route("", {{"https_proxy", proxy.address()}}),
       "the environment variable https_proxy"},
      {"ALL_PROXY without a scheme", route("", {{"ALL_PROXY", bare}}),
       "the environment variable ALL_PROXY"},
  };
  for (const Case& c : cases) {
    const std::size_t asked = proxy.requests().size();
    const std::string failure = failure_of(c.network);
    ASSERT_EQ(proxy.requests().size(), asked + 1) << c.name << ": " << failure;
    EXPECT_EQ(proxy.requests().back().request_line, CONNECT_LINE) << c.name;
    EXPECT_NE(failure.find(" through the proxy "), std::string::npos) << failure;
    EXPECT_NE(failure.find("(from " + c.origin + ")"), std::string::npos) << failure;
  }
  if (test::ScopedInternetOptions::supported()) {
    const test::ScopedInternetOptions windows({false, bare, "<local>", ""});
    forget_system_proxy();
    const std::size_t asked = proxy.requests().size();
    const std::string failure = failure_of(route(""));
    forget_system_proxy();
    ASSERT_EQ(proxy.requests().size(), asked + 1) << failure;
    EXPECT_EQ(proxy.requests().back().request_line, CONNECT_LINE);
    EXPECT_NE(failure.find("(from Windows' Internet Options)"), std::string::npos) << failure;
  }
  EXPECT_EQ(plain.request_count(), 0u);  // nothing readable went through a tunnel
}

TEST_F(ProxyDelivery, TheSettingsUserAndPasswordAnswerTheProxy) {
  ConnectProxy proxy({plain.port(), "somchai:p@ss word", false});
  failure_of(route("http://somchai:p%40ss%20word@127.0.0.1:" + std::to_string(proxy.port())));
  ASSERT_FALSE(proxy.requests().empty());
  EXPECT_EQ(proxy.requests().back().request_line, CONNECT_LINE);
  EXPECT_EQ(proxy.requests().back().proxy_authorization, "Basic c29tY2hhaTpwQHNzIHdvcmQ=");
}

TEST_F(ProxyDelivery, AProxyDownOrAskingForASignInGivesOneLineNamingIt) {
  ConnectProxy asking({plain.port(), {}, true});
  const std::string closed = [] {
    ConnectProxy gone({1, {}, false});
    return gone.address();
  }();
  const std::string asking_text =
      " refused the connection: it asks for a sign-in (407 Proxy Authentication Required) and "
      "did not accept the one given. Give a user and password in ⚙️SetTG (proxy), or ask for "
      "this computer to be let through.";
  const std::string down_text =
      " is unreachable: nothing accepted the connection there. Check the proxy's address and "
      "that it is running.";
  struct Case {
    const char* name;
    NetworkRoute network;
    std::string expected;
  };
  const Case cases[] = {
      {"down, from the setting", route(closed),
       "The proxy " + closed + " (from the setting \"telegram_proxy\")" + down_text},
      {"down, from the environment", route("", {{"HTTPS_PROXY", closed}}),
       "The proxy " + closed + " (from the environment variable HTTPS_PROXY)" + down_text},
      {"407 with the setting's password",
       route("http://u:Secret-pw@127.0.0.1:" + std::to_string(asking.port())),
       "The proxy " + asking.address() + " (from the setting \"telegram_proxy\")" + asking_text},
      // On Windows as the signed-in user (SSPI); elsewhere with no sign-in at all.
      {"407 without a user", route(asking.address()),
       "The proxy " + asking.address() + " (from the setting \"telegram_proxy\")" + asking_text},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(c.network), c.expected) << c.name;
}

}  // namespace
}  // namespace varnock::connectors
