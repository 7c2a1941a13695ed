// Deliveries over TLS to an https stand-in of the Bot API with a test CA: direct, and through a
// CONNECT proxy stand-in taken from each source, with the failures an office network gives.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "connectors/errors.h"
#include "connectors/global_init.h"
#include "connectors/telegram.h"
#include "tests/support/connect_proxy.h"
#include "tests/support/https_bot_api.h"
#include "tests/support/test_ca.h"

namespace varnock::connectors {
namespace {

using test::ConnectProxy;
using test::HttpsBotApi;
using test::TestCa;

const std::string token = "7654321:SECRET-token_do-not-leak";
const std::string chat_id = "-1001234567890";
// Not loopback, so a proxy is used for it; never resolved, since the proxy stand-in carries every
// tunnel to the stand-in on loopback.
constexpr const char* TEST_HOST = "api.telegram.test";

class HttpsDelivery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    global_init();
    if (!HttpsBotApi::available()) return;
    ca_ = new TestCa;  // one CA (and its certificates) for the whole suite
    stand_in_ = new HttpsBotApi(ca_->issue({"localhost", "127.0.0.1", TEST_HOST}));
  }
  void SetUp() override {
    if (!HttpsBotApi::available()) {
      GTEST_SKIP() << "The Windows test build has no TLS server for the https stand-in; "
                      "proxy_delivery_test shows each source's proxy under Wine.";
    }
  }
  static void TearDownTestSuite() {
    delete stand_in_;
    delete ca_;
  }

  NetworkRoute route(std::string proxy_setting,
                     std::map<std::string, std::string> environment = {}) {
    NetworkRoute network;
    network.proxy_setting = std::move(proxy_setting);
    network.ca_file = ca_->ca_file().string();
    network.env = [environment](const char* name) -> std::optional<std::string> {
      const auto found = environment.find(name);
      return found == environment.end() ? std::nullopt : std::optional(found->second);
    };
    return network;
  }

  // The test host's address, as the proxy is asked for it.
  static std::string test_host_url() {
    return std::string("https://") + TEST_HOST + ":" + std::to_string(stand_in_->port());
  }

  std::size_t delivered() const { return stand_in_->api().request_count(); }

  // Runs a delivery that must fail and returns its text.
  static std::string failure_of(const std::string& api_url, const NetworkRoute& network) {
    DeliveryLimits limits;
    limits.connect_timeout = std::chrono::milliseconds(3000);
    limits.request_timeout = std::chrono::milliseconds(5000);
    try {
      _tg_send(token, chat_id, "x", api_url, limits, network);
    } catch (const TelegramError& failure) {
      const std::string text = failure.what();
      EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
      return text;
    }
    ADD_FAILURE() << "the delivery did not fail";
    return {};
  }

  static TestCa* ca_;
  static HttpsBotApi* stand_in_;
};

TestCa* HttpsDelivery::ca_ = nullptr;
HttpsBotApi* HttpsDelivery::stand_in_ = nullptr;

TEST_F(HttpsDelivery, DeliveredDirectWithTheServersCertificateChecked) {
  const std::size_t before = delivered();
  _tg_send(token, chat_id, "สวัสดี", stand_in_->url("localhost"), {}, route(""));
  ASSERT_EQ(delivered(), before + 1);
  EXPECT_EQ(stand_in_->api().requests().back().text, "สวัสดี");
}

TEST_F(HttpsDelivery, DeliveredThroughTheProxyOfEachSource) {
  ConnectProxy proxy({stand_in_->port(), {}, false});
  const std::string connect =
      std::string("CONNECT ") + TEST_HOST + ":" + std::to_string(stand_in_->port()) + " HTTP/1.1";
  struct Case {
    const char* name;
    NetworkRoute network;
  };
  const Case cases[] = {
      {"setting", route(proxy.address())},
      {"https_proxy", route("", {{"https_proxy", proxy.address()}})},
      {"HTTPS_PROXY", route("", {{"HTTPS_PROXY", proxy.address()}})},
      {"ALL_PROXY without a scheme",
       route("", {{"ALL_PROXY", "127.0.0.1:" + std::to_string(proxy.port())}})},
  };
  for (const Case& c : cases) {
    const std::size_t asked = proxy.requests().size();
    const std::size_t before = delivered();
    _tg_send(token, chat_id, c.name, test_host_url(), {}, c.network);
    EXPECT_EQ(delivered(), before + 1) << c.name;
    ASSERT_EQ(proxy.requests().size(), asked + 1) << c.name;
    // The proxy sees the host and port alone; the token stays inside the tunnel.
    EXPECT_EQ(proxy.requests().back().request_line, connect) << c.name;
  }
}

TEST_F(HttpsDelivery, SettingsSignInAnswersAProxyThatAsksForIt) {
  ConnectProxy proxy({stand_in_->port(), "somchai:p@ss word", false});
  const std::size_t before = delivered();
  _tg_send(token, chat_id, "x", test_host_url(), {},
           route("http://somchai:p%40ss%20word@127.0.0.1:" + std::to_string(proxy.port())));
  EXPECT_EQ(delivered(), before + 1);
  ASSERT_FALSE(proxy.requests().empty());
  EXPECT_EQ(proxy.requests().back().proxy_authorization, "Basic c29tY2hhaTpwQHNzIHdvcmQ=");
}

TEST_F(HttpsDelivery, LoopbackGoesDirectWhateverTheProxy) {
  const std::size_t before = delivered();
  _tg_send(token, chat_id, "x", stand_in_->url("127.0.0.1"), {}, route("http://127.0.0.1:1"));
  _tg_send(token, chat_id, "x", stand_in_->url("localhost"), {},
           route("", {{"https_proxy", "http://127.0.0.1:1"}}));
  EXPECT_EQ(delivered(), before + 2);
}

TEST_F(HttpsDelivery, CertificateFailuresSayWhatIsWrong) {
  // Were the stand-in there, Wine's schannel would still accept any certificate: it checks no
  // chain. Only libcurl's own check with a CA file (the second case) would run under Wine.
  NetworkRoute system_store = route("");
  system_store.ca_file.clear();
  const std::string not_trusted = failure_of(stand_in_->url("localhost"), system_store);
  EXPECT_TRUE(not_trusted.starts_with(
      "The certificate presented for localhost is not trusted by this computer. A proxy or "
      "firewall that inspects HTTPS shows its own certificate: it must be installed as a trusted "
      "root certificate on this computer."))
      << not_trusted;

  HttpsBotApi other_name(ca_->issue({"somewhere.else.test"}));
  const std::string mismatch = failure_of(other_name.url("localhost"), route(""));
  EXPECT_TRUE(
      mismatch.starts_with("The certificate presented for localhost is made out to "
                           "another name: the answer did not come from localhost. Check the "
                           "address; a proxy or firewall may be answering in its place."))
      << mismatch;

  ConnectProxy proxy({other_name.port(), {}, false});
  const std::string through_proxy = failure_of(test_host_url(), route(proxy.address()));
  EXPECT_TRUE(through_proxy.starts_with(std::string("The certificate presented for ") + TEST_HOST +
                                        " is made out to another name through the proxy " +
                                        proxy.address() + " (from the setting \"telegram_proxy\")"))
      << through_proxy;
  EXPECT_EQ(other_name.api().request_count(), 0u);
}

}  // namespace
}  // namespace varnock::connectors
