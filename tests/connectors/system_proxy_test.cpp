// The third source of the proxy: Windows' Internet Options, read through WinHTTP, here from the
// Wine prefix's registry (DefaultConnectionSettings, as WinINet writes it).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "connectors/errors.h"
#include "connectors/global_init.h"
#include "connectors/proxy_choice.h"
#include "connectors/system_network.h"
#include "connectors/telegram.h"
#include "tests/support/fake_bot_api.h"
#include "tests/support/internet_options.h"

namespace varnock::connectors {
namespace {

using test::InternetOptions;
using test::ScopedInternetOptions;

constexpr const char* STATIC_ORIGIN = "Windows' Internet Options";
constexpr const char* SCRIPT_ORIGIN = "Windows' Internet Options (automatic configuration)";

std::optional<std::string> no_environment(const char*) {
  return std::nullopt;
}

// A PAC script on a loopback port; `hold` keeps every answer back until the server goes.
constexpr const char* TELEGRAM_PAC =
    "function FindProxyForURL(url, host) {\n"
    "  if (dnsDomainIs(host, \"api.telegram.test\")) return \"PROXY 127.0.0.1:3129\";\n"
    "  return \"DIRECT\";\n"
    "}\n";

// Names a proxy after the address it was asked about, so the answer shows what it saw.
constexpr const char* TELLING_PAC =
    "function FindProxyForURL(url, host) {\n"
    "  return \"PROXY \" + url.replace(/[^A-Za-z0-9]/g, \"-\") + \".invalid:1\";\n"
    "}\n";

class PacServer {
 public:
  explicit PacServer(bool hold = false, std::string script = TELEGRAM_PAC) {
    server_.Get("/proxy.pac",
                [this, hold, script](const httplib::Request&, httplib::Response& res) {
                  if (hold) {
                    std::unique_lock lock(mutex_);
                    stopping_cv_.wait(lock, [this] { return stopping_; });
                  }
                  res.set_content(script, "application/x-ns-proxy-autoconfig");
                });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PacServer() {
    release();
    server_.stop();
    thread_.join();
  }
  // Answers what was held back.
  void release() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopping_cv_.notify_all();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/proxy.pac"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopping_cv_;
  bool stopping_ = false;
};

class WindowsProxySettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ScopedInternetOptions::supported()) {
      GTEST_SKIP() << "This system has no Internet Options: on Linux the environment, the "
                      "second source, is the system's proxy setting.";
    }
    global_init();
  }

  // The choice for `url` with these Internet Options and nothing in the setting or environment.
  static ProxyChoice choice_with(const InternetOptions& options, const std::string& url,
                                 const std::string& setting = {},
                                 const EnvReader& env = no_environment) {
    const ScopedInternetOptions written(options);
    forget_system_proxy();
    const ProxyChoice choice = choose_proxy(url, setting, env);
    forget_system_proxy();
    return choice;
  }
};

TEST_F(WindowsProxySettings, StaticProxyWithItsExceptions) {
  const InternetOptions office{false, "127.0.0.1:3128", "<local>;*.internal.test", ""};
  struct Case {
    const char* name;
    InternetOptions options;
    const char* url;
    const char* proxy;  // "" = direct
  };
  const Case cases[] = {
      {"proxy", office, "https://api.telegram.test:8443", "127.0.0.1:3128"},
      {"exception", office, "https://reports.internal.test", ""},
      {"<local>", office, "https://intranet", ""},
      {"per scheme",
       {false, "http=h.test:1;https=s.test:2", "", ""},
       "https://api.telegram.test",
       "s.test:2"},
      {"no https entry", {false, "ftp=f.test:1", "", ""}, "https://api.telegram.test", ""},
      {"none", {}, "https://api.telegram.test", ""},
  };
  for (const Case& c : cases) {
    const ProxyChoice choice = choice_with(c.options, c.url);
    EXPECT_EQ(choice.proxy, c.proxy) << c.name;
    EXPECT_EQ(choice.origin, *c.proxy ? STATIC_ORIGIN : "") << c.name;
  }
  // The setting and the environment come first; loopback is never sent to a proxy.
  EXPECT_EQ(choice_with(office, "https://api.telegram.test", "direct").proxy, "");
  const ProxyChoice from_environment = choice_with(
      office, "https://api.telegram.test", "", [](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "HTTPS_PROXY") return "env.test:1";
        return std::nullopt;
      });
  EXPECT_EQ(from_environment.proxy, "env.test:1");
  EXPECT_EQ(choice_with(office, "https://127.0.0.1:8443").proxy, "");
}

TEST_F(WindowsProxySettings, PacScriptServedFromLoopback) {
  const PacServer pac;
  const InternetOptions options{false, "127.0.0.1:9", "", pac.url()};
  const ProxyChoice telegram = choice_with(options, "https://api.telegram.test");
  EXPECT_EQ(telegram.proxy, "127.0.0.1:3129");
  EXPECT_EQ(telegram.origin, SCRIPT_ORIGIN);
  // The script says DIRECT: its answer stands over the static proxy.
  EXPECT_EQ(choice_with(options, "https://elsewhere.test").proxy, "");
}

TEST_F(WindowsProxySettings, TheScriptIsAskedAboutTheSchemeAndHostAlone) {
  const PacServer telling(false, TELLING_PAC);
  const InternetOptions options{false, "", "", telling.url()};
  const ProxyChoice choice =
      choice_with(options, "https://api.telegram.test/bot7654321:SECRET-token/sendMessage");
  EXPECT_EQ(choice.proxy, "https---api-telegram-test-.invalid:1");
  EXPECT_EQ(choice.origin, SCRIPT_ORIGIN);
  const ProxyChoice with_port = choice_with(options, "https://api.telegram.test:8443/botX/getMe");
  EXPECT_EQ(with_port.proxy, "https---api-telegram-test-8443-.invalid:1");
}

TEST_F(WindowsProxySettings, AScriptThatNeverAnswersGivesWayToTheStaticProxyInSeconds) {
  PacServer silent(/*hold=*/true);
  const auto start = std::chrono::steady_clock::now();
  const ProxyChoice choice =
      choice_with({false, "127.0.0.1:9", "", silent.url()}, "https://api.telegram.test");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(choice.proxy, "127.0.0.1:9");
  EXPECT_EQ(choice.origin, STATIC_ORIGIN);
  // The abandoned look-up goes on in the background; let it end before the process does. Under
  // Wine a process that ends in the middle of it starts the desktop process, which keeps the
  // test's output open, and CTest would wait for that.
  silent.release();
  std::this_thread::sleep_for(std::chrono::seconds(3));
}

TEST_F(WindowsProxySettings, ADeliveryThroughADeadProxyNamesTheWindowsSettings) {
  const int closed = [] {
    test::FakeBotApi gone;
    return gone.port();
  }();
  const std::string proxy = "127.0.0.1:" + std::to_string(closed);
  const ScopedInternetOptions written({false, proxy, "", ""});
  forget_system_proxy();
  NetworkRoute network;
  network.env = no_environment;
  try {
    _tg_send("7654321:SECRET-token", "-100", "x", "https://api.telegram.test", {}, network);
    ADD_FAILURE() << "delivered through a dead proxy";
  } catch (const TelegramError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "The proxy " + proxy +
                  " (from Windows' Internet Options) is unreachable: nothing accepted the "
                  "connection there. Check the proxy's address and that it is running.");
  }
  forget_system_proxy();
}

}  // namespace
}  // namespace varnock::connectors
