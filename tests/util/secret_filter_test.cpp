#include "util/secret_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "util/percent_encoding.h"
#include "util/url_userinfo.h"

namespace varnock::util {
namespace {

TEST(SecretFilter, MasksEachSpellingALibraryMayQuote) {
  SecretFilter filter;
  filter.remember("p@ss/รหัส");
  filter.remember("7654321:AAH-token_x");
  filter.remember("u%40ward");  // a userinfo as written: its decoded form is the secret too
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"auth p@ss/รหัส failed", "auth *** failed"},
      {"proxy http://u:p%40ss%2F%E0%B8%A3%E0%B8%AB%E0%B8%B1%E0%B8%AA@h", "proxy http://u:***@h"},
      {"p%40ss%2f%e0%b8%a3%e0%b8%ab%e0%b8%b1%e0%b8%aa", "***"},
      {"POST /bot7654321:AAH-token_x/sendMessage", "POST /bot***/sendMessage"},
      {"/bot7654321%3AAAH-token_x/", "/bot***/"},
      {"user u@ward and u%40ward", "user *** and ***"},
      {"nothing secret here", "nothing secret here"},
  };
  for (const Case& c : cases) EXPECT_EQ(filter.scrub(c.text), c.expected) << c.text;
}

TEST(SecretFilter, LongerSecretsFirstAndShortOnesLeftAlone) {
  SecretFilter filter;
  filter.remember("abcd");
  filter.remember("abcdefgh");
  filter.remember("pw1");  // too short to mask without garbling every line
  EXPECT_EQ(filter.scrub("abcdefgh abcd pw1"), "*** *** pw1");
}

TEST(SecretFilter, LearnsAndMasksFromManyThreads) {
  SecretFilter filter;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&filter, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string secret = "secret-" + std::to_string(t) + "-" + std::to_string(i);
        filter.remember(secret);
        EXPECT_EQ(filter.scrub("[" + secret + "]"), "[***]");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST(SplitAddress, TheLastAtEndsTheUserAndPassword) {
  struct Case {
    const char* address;
    const char* user;
    const char* password;
    const char* rest;
  };
  const Case cases[] = {
      {"http://user:pa/ss@proxy.invalid:3128", "user", "pa/ss", "proxy.invalid:3128"},
      {"http://u:p@s#s:x@h:1/", "u", "p@s#s:x", "h:1/"},
      {"สมชาย:รหัส@h:1", "สมชาย", "รหัส", "h:1"},
      {"socks5://only-user@h", "only-user", "", "h"},
      {"http://h:1", "", "", "h:1"},
  };
  for (const Case& c : cases) {
    const AddressParts parts = split_address(c.address);
    EXPECT_EQ(parts.user, c.user) << c.address;
    EXPECT_EQ(parts.password, c.password) << c.address;
    EXPECT_EQ(parts.rest, c.rest) << c.address;
  }
  EXPECT_EQ(address_without_userinfo("http://user:pa/ss@proxy.invalid:3128"),
            "http://proxy.invalid:3128");
}

TEST(PercentEncoding, StrictAndLenientReading) {
  EXPECT_EQ(percent_encode("a b/ก:", ":"), "a%20b%2F%E0%B8%81:");
  EXPECT_EQ(percent_decode("p%40ss%2f"), "p@ss/");
  EXPECT_EQ(percent_decode("50%off"), std::nullopt);
  EXPECT_EQ(percent_decode("x%4"), std::nullopt);
  EXPECT_EQ(percent_decode_lenient("50%off %41 x%4"), "50%off A x%4");
}

}  // namespace
}  // namespace varnock::util
