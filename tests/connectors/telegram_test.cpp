#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "connectors/bot_api_url.h"
#include "connectors/errors.h"
#include "connectors/global_init.h"
#include "connectors/telegram.h"
#include "tests/support/fake_bot_api.h"
#include "util/utf8.h"

namespace varnock::connectors {
namespace {

using std::chrono::seconds;
using test::FakeBotApi;
using test::Reply;

// Recognisable, so that a leak into any text shows.
const std::string token = "7654321:SECRET-token_do-not-leak";
const std::string chat_id = "-1001234567890";

std::string lines(char letter, std::size_t count, std::size_t width) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += std::string(width, letter) + "\n";
  return text;
}

// Three chunks at the default limit: lines of 1000 characters, three per chunk.
std::string three_chunk_text() {
  return lines('a', 3, 1000) + lines('b', 3, 1000) + lines('c', 1, 1000);
}

class TelegramDelivery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { global_init(); }

  // Runs a delivery that must fail and returns its text.
  std::string failure_of(const std::string& text, const DeliveryLimits& limits = {},
                         std::string api_url = {}) {
    try {
      _tg_send(token, chat_id, text, api_url.empty() ? api.url() : api_url, limits);
    } catch (const TelegramError& failure) {
      return failure.what();
    }
    ADD_FAILURE() << "the delivery did not fail";
    return {};
  }

  std::vector<std::string> texts_received() const {
    std::vector<std::string> texts;
    for (const auto& request : api.requests()) texts.push_back(request.text);
    return texts;
  }

  FakeBotApi api;
};

TEST_F(TelegramDelivery, SendsEveryChunkInOrderAsExactlyChatIdAndText) {
  const std::string text = three_chunk_text();
  send_telegram(token, chat_id, text, api.url());

  const auto requests = api.requests();
  EXPECT_EQ(texts_received(), _split_for_telegram(text));
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/bot" + token + "/sendMessage");
    EXPECT_TRUE(request.content_type.starts_with("application/x-www-form-urlencoded"));
    const std::vector<std::pair<std::string, std::string>> form = {{"chat_id", chat_id},
                                                                   {"text", request.text}};
    EXPECT_EQ(request.form, form);
    // One session: the connection of the first chunk carries them all.
    EXPECT_EQ(request.remote_port, requests[0].remote_port);
  }
}

TEST_F(TelegramDelivery, TextArrivesUnchanged) {
  // A whole chunk of Thai, emoji and characters that mean something in a form body.
  std::string line;
  while (util::count_code_points(line) + 10 <= SAFE_LIMIT) line += "ที่📊&=+%";
  while (util::count_code_points(line) < SAFE_LIMIT) line += "ก";
  send_telegram(token, "@channel name", line, api.url());
  ASSERT_EQ(api.request_count(), 1u);
  EXPECT_EQ(api.requests()[0].text, line);
  EXPECT_EQ(api.requests()[0].chat_id, "@channel name");
}

TEST_F(TelegramDelivery, RefusedSecondChunkEndsTheDeliveryWithTheDescription) {
  api.script({Reply::ok(), Reply::refuse("Bad Request: chat not found")});
  const std::string text = three_chunk_text();

  EXPECT_EQ(failure_of(text), "Bad Request: chat not found");
  const auto chunks = _split_for_telegram(text);
  EXPECT_EQ(texts_received(), (std::vector<std::string>{chunks[0], chunks[1]}));
}

TEST_F(TelegramDelivery, WaitsAsToldOnTooManyRequestsThenSendsTheChunkAgain) {
  api.script({Reply::ok(), Reply::too_many(7), Reply::too_many(3)});
  std::vector<seconds> waits;
  DeliveryLimits limits;
  limits.wait = [&](seconds wait) { waits.push_back(wait); };

  const std::string text = three_chunk_text();
  _tg_send(token, chat_id, text, api.url(), limits);

  const auto chunks = _split_for_telegram(text);
  EXPECT_EQ(texts_received(),
            (std::vector<std::string>{chunks[0], chunks[1], chunks[1], chunks[1], chunks[2]}));
  EXPECT_EQ(waits, (std::vector<seconds>{seconds(7), seconds(3)}));
  // After each wait the connection, idle meanwhile, is not trusted: the chunk goes on a new one,
  // which the following chunks keep.
  const auto requests = api.requests();
  EXPECT_EQ(requests[1].remote_port, requests[0].remote_port);
  EXPECT_NE(requests[2].remote_port, requests[1].remote_port);
  EXPECT_NE(requests[3].remote_port, requests[2].remote_port);
  EXPECT_EQ(requests[4].remote_port, requests[3].remote_port);
}

TEST_F(TelegramDelivery, RealWaitOnTooManyRequests) {
  api.script({Reply::too_many(1)});
  const auto start = std::chrono::steady_clock::now();
  send_telegram(token, chat_id, "one", api.url());
  EXPECT_GE(std::chrono::steady_clock::now() - start, seconds(1));
  EXPECT_EQ(texts_received(), (std::vector<std::string>{"one", "one"}));
}

TEST_F(TelegramDelivery, TooManyRequestsFailsOnceTheWaitingBoundIsReached) {
  DeliveryLimits limits;
  limits.rate_limit_budget = seconds(5);
  std::vector<seconds> waits;
  limits.wait = [&](seconds wait) { waits.push_back(wait); };

  // Waits of 2 and 2 fit; the third would pass 5 seconds in all.
  api.set_default_reply(Reply::too_many(2));
  EXPECT_EQ(failure_of(three_chunk_text(), limits), "Too Many Requests: retry after 2");
  EXPECT_EQ(waits, (std::vector<seconds>{seconds(2), seconds(2)}));
  EXPECT_EQ(api.request_count(), 3u);

  // A single wait beyond the bound fails at once rather than after waiting.
  waits.clear();
  api.set_default_reply(Reply::too_many(3600));
  EXPECT_EQ(failure_of("x", limits), "Too Many Requests: retry after 3600");
  EXPECT_TRUE(waits.empty());
}

TEST_F(TelegramDelivery, AHugeRetryAfterFailsAtOnceInsteadOfWaitingForever) {
  DeliveryLimits limits;
  std::vector<seconds> waits;
  limits.wait = [&](seconds wait) { waits.push_back(wait); };
  const long long largest = std::numeric_limits<long long>::max();
  // The first wait makes the sum of waits overflow for the second.
  api.script({Reply::too_many(1), Reply::too_many(largest)});
  EXPECT_EQ(failure_of("x", limits), "Too Many Requests: retry after " + std::to_string(largest));
  EXPECT_EQ(waits, std::vector<seconds>{seconds(1)});

  // Beyond the largest signed number too: still a wait past the budget, not a short one.
  waits.clear();
  api.script({Reply::raw(429, R"({"ok":false,"error_code":429,"description":"wait",)"
                              R"("parameters":{"retry_after":18446744073709551615}})")});
  EXPECT_EQ(failure_of("x", limits), "wait");
  EXPECT_TRUE(waits.empty());
}

TEST_F(TelegramDelivery, AChunkWhoseAnswerWasLostIsNeverSentAgain) {
  // Chunk 2 travels on the reused connection, is read whole, and the connection drops before
  // any answer byte: the chat may have it, so it must not arrive a second time.
  api.script({Reply::ok(), Reply::vanish()});
  const std::string text = three_chunk_text();
  const std::string failure = failure_of(text);
  EXPECT_TRUE(
      failure.starts_with("The connection to the Telegram Bot API broke after a message "
                          "was sent"))
      << failure;
  const auto chunks = _split_for_telegram(text);
  EXPECT_EQ(texts_received(), (std::vector<std::string>{chunks[0], chunks[1]}));
}

TEST_F(TelegramDelivery, PlainHttpOnlyToThisComputer) {
  const std::string port = std::to_string(api.port());
  // Refused before any connection, whatever the host would answer.
  const std::string refused[] = {
      "http://example.com",
      "http://10.0.0.1:" + port,
      "http://127.0.0.1.evil.test:" + port,
      "http://localhost.evil.test:" + port,
      "http://127.0.0.1@evil.test:" + port,  // the host is evil.test
      "http://[::2]:" + port,
      "http://128.0.0.1:" + port,
      "ftp://127.0.0.1:" + port,
      "127.0.0.1:" + port,  // no scheme
  };
  for (const auto& url : refused) {
    const std::string failure = failure_of("x", {}, url);
    EXPECT_NE(failure.find("\"telegram_api_url\""), std::string::npos) << url << ": " << failure;
    EXPECT_NE(failure.find("https://"), std::string::npos) << url << ": " << failure;
    EXPECT_EQ(failure.find("SECRET"), std::string::npos) << failure;
  }
  EXPECT_EQ(failure_of("x", {}, "http://example.com"),
            "The Telegram Bot API address (\"telegram_api_url\") uses plain http:// to "
            "example.com, which would send the bot token unencrypted: use https:// (plain "
            "http:// is accepted only for this computer (localhost, 127.0.0.1 or ::1)).");
  EXPECT_EQ(api.request_count(), 0u);

  // Loopback hosts in every spelling reach the stand-in.
  const std::string accepted[] = {"http://127.0.0.1:" + port, "HTTP://LocalHost:" + port,
                                  "http://127.1:" + port, "http://2130706433:" + port};
  for (const auto& url : accepted) _tg_send(token, chat_id, url, url);
  EXPECT_EQ(texts_received(), std::vector<std::string>(std::begin(accepted), std::end(accepted)));
  // Loopback addresses where nothing listens, and https anywhere, pass the check and fail (if at
  // all) only at connecting.
  for (const std::string url : {"http://127.0.0.2:1", "http://[::1]:1", "https://127.0.0.1:1"}) {
    const std::string failure = failure_of("x", {}, url);
    EXPECT_EQ(failure.find("telegram_api_url"), std::string::npos) << url << ": " << failure;
  }
}

TEST_F(TelegramDelivery, TransportFailuresCarryTheClientsText) {
  DeliveryLimits limits;
  limits.request_timeout = std::chrono::milliseconds(500);

  const std::string closed_port_url = [] {
    FakeBotApi gone;
    return gone.url();
  }();

  struct Case {
    const char* name;
    Reply reply;
    std::string api_url;
    std::string expected_start;
  };
  const Case cases[] = {
      {"nobody listening", Reply::ok(), closed_port_url, "Could not connect to 127.0.0.1:"},
      {"connection dropped mid-answer", Reply::drop(), {}, "transfer closed"},
      {"no answer in time", Reply::slow(seconds(5)), {}, "Timed out: no answer from 127.0.0.1"},
      {"not the Bot API",
       Reply::raw(502, "<html>Bad Gateway</html>"),
       {},
       "The Telegram Bot API answered HTTP 502 without a readable reply."},
      {"refusal without description",
       Reply::raw(403, R"({"ok":false,"error_code":403})"),
       {},
       "The Telegram Bot API refused the message (error 403)."},
  };
  for (const auto& c : cases) {
    if (c.api_url.empty()) api.script({c.reply});
    const std::string failure = failure_of("x", limits, c.api_url);
    EXPECT_TRUE(failure.starts_with(c.expected_start)) << c.name << ": " << failure;
  }
}

TEST_F(TelegramDelivery, NoTokenInAnyTextThatLeaves) {
  DeliveryLimits limits;
  limits.request_timeout = std::chrono::milliseconds(500);

  const Reply replies[] = {
      Reply::refuse("Unauthorized: bot " + token + " is not known", 401),
      Reply::raw(500, "POST /bot" + token + "/sendMessage failed"),
      Reply::drop(),
      Reply::slow(seconds(5)),
      Reply::too_many(100000),
  };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<std::string> failures;
  for (const auto& reply : replies) {
    api.script({reply});
    failures.push_back(failure_of("x", limits));
  }
  // An address that is no URL at all, holding the token.
  failures.push_back(failure_of("x", limits, "not a url " + token));
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  for (const auto& failure : failures) {
    EXPECT_EQ(failure.find("SECRET"), std::string::npos) << failure;
    EXPECT_FALSE(failure.empty());
  }
  EXPECT_EQ(failures[0], "Unauthorized: bot *** is not known");
  EXPECT_EQ(out.find("SECRET"), std::string::npos);
  EXPECT_EQ(err.find("SECRET"), std::string::npos);
}

TEST_F(TelegramDelivery, TokenCannotChangeThePathOrAddAQuery) {
  const std::string odd_token = "12:ab/../x?y=1#z";
  _tg_send(odd_token, chat_id, "x", api.url() + "/");
  ASSERT_EQ(api.request_count(), 1u);
  EXPECT_EQ(api.requests()[0].path, "/bot" + odd_token + "/sendMessage");
  EXPECT_EQ(send_message_url("https://example.test//", "1:a b"),
            "https://example.test/bot1:a%20b/sendMessage");
  EXPECT_EQ(send_message_url("", "1:A-b_c"), "https://api.telegram.org/bot1:A-b_c/sendMessage");
}

}  // namespace
}  // namespace varnock::connectors
