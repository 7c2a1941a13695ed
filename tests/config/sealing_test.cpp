#include "config/sealing.h"

#include <gtest/gtest.h>

#include <string>

namespace varnock::config {
namespace {

// Vectors computed independently (SHA-256, exclusive-or, standard Base64) for the passphrase "abc".
const SealingKey& abc_key() {
  static const SealingKey key = _kdf("abc");
  return key;
}

TEST(Sealing, KeyIsTheSha256OfThePassphrase) {
  static constexpr unsigned char expected[32] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea,
                                                 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
                                                 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c,
                                                 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
  EXPECT_TRUE(std::equal(abc_key().begin(), abc_key().end(), expected));
  EXPECT_EQ(_kdf().size(), 32u);
}

TEST(Sealing, XorBytesRepeatsTheKey) {
  const unsigned char key[] = {0x01, 0x02};
  EXPECT_EQ(_xor_bytes("\x10\x10\x10", key), std::string("\x11\x12\x11"));
  EXPECT_EQ(_xor_bytes("", key), "");
  EXPECT_EQ(_xor_bytes("ab", std::span<const unsigned char>()), "ab");
}

TEST(Sealing, SealsKnownValues) {
  static const struct {
    const char* plain;
    const char* sealed;
  } cases[] = {
      {"A", "enc$+w=="},
      {"root", "enc$yBd5yw=="},
      {"สวัสดี 📊", "enc$WsC8XzemL1Lwofh0vRa2wwi2QVMJhPA="},
      {"enc$abc", "enc$3xZ1m+5jrA=="},
      {"0123456789", "enc$ikkkjLs0+d15eA=="},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       "enc$wgBux/d5t5I5OTimJdZaW8h7GdvubwLkzGiHGYp4bdXCAG7H93m3kg=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_enc_str(Json(c.plain), abc_key()), c.sealed) << c.plain;
    EXPECT_EQ(_dec_str(Json(c.sealed), abc_key()), Json(c.plain)) << c.plain;
  }
  // 10 bytes give 4 + 4 * ceil(10 / 3) = 20 characters.
  EXPECT_EQ(_enc_str(Json("0123456789")).get<std::string>().size(), 20u);
}

TEST(Sealing, LeavesEmptyTextAndNonTextAlone) {
  for (const Json& value : {Json(""), Json(nullptr), Json(12), Json(true), Json::array({"a"})}) {
    EXPECT_EQ(_enc_str(value), value) << value.dump();
    EXPECT_EQ(_dec_str(value), value) << value.dump();
  }
  EXPECT_EQ(_dec_str(Json("enc$")), Json(""));
  EXPECT_EQ(_dec_str(Json("plain text")), Json("plain text"));
  EXPECT_EQ(_dec_str(Json("ENC$QQ==")), Json("ENC$QQ=="));  // the prefix is case-sensitive
}

TEST(Sealing, RoundTripsEveryText) {
  for (const char* text : {"สวัสดี", "📊 รายงาน\nบรรทัด", "enc$already", "enc$", "a\x01z", "ŝ€𝄞"}) {
    const Json sealed = _enc_str(Json(text));
    EXPECT_TRUE(sealed.get<std::string>().starts_with("enc$"));
    EXPECT_NE(sealed, Json(text));
    EXPECT_EQ(_dec_str(sealed), Json(text));
  }
}

TEST(Sealing, BytesThatAreNotTextAreNotUnsealed) {
  // Under another passphrase the bytes come out scrambled; dropping what is not UTF-8 would make
  // up a value that was never stored.
  const Json sealed = _enc_str(Json("สวัสดี 📊 report"), abc_key());
  EXPECT_EQ(sealed, "enc$WsC8XzemL1Lwofh0vRa2wwi2QVMJhPC8xnWPDoB0");
  EXPECT_FALSE(_dec_str(sealed, _kdf("other-pass-1234")).has_value());
  EXPECT_FALSE(_dec_str(_enc_str(Json("a\xff"), abc_key()), abc_key()).has_value());
}

struct Base64Case {
  const char* text;
  const char* bytes;  // nullptr: decoding fails
  std::size_t size;
};

TEST(Sealing, ReadsBase64Leniently) {
  // The outcomes of Python's non-strict base64.b64decode for the same texts.
  static const Base64Case cases[] = {
      {"QQ==", "A", 1},     {"QUI=", "AB", 2},        {"QUJD", "ABC", 3},     {"Q", nullptr, 0},
      {"QQ", nullptr, 0},   {"QUI", nullptr, 0},      {"QQ=A=", "A\0", 2},    {"Q=Q==", "A", 1},
      {"QQ==QUJD", "A", 1}, {"QU\nJD", "ABC", 3},     {"Q U J D", "ABC", 3},  {"QQ=\n=", "A", 1},
      {"=QUJD", "ABC", 3},  {"QUJD=", "ABC", 3},      {"QUJDQQ", nullptr, 0}, {"Q===", nullptr, 0},
      {"QQ=", nullptr, 0},  {"QUJDQ=Q==", "ABCA", 4}, {"QQ====", "A", 1},     {"QUI==", "AB", 2},
      {"", "", 0},          {"!!QQ==!!", "A", 1},     {"QR==", "A", 1},
  };
  for (const auto& c : cases) {
    const auto decoded = lenient_base64_decode(c.text);
    if (c.bytes == nullptr) {
      EXPECT_FALSE(decoded.has_value()) << c.text;
    } else {
      ASSERT_TRUE(decoded.has_value()) << c.text;
      EXPECT_EQ(*decoded, std::string(c.bytes, c.size)) << c.text;
    }
  }
}

TEST(Sealing, BlanksInsideTheBase64DoNotChangeTheValue) {
  const std::string sealed = _enc_str(Json("สวัสดี 📊 report"), abc_key()).get<std::string>();
  std::string spaced = "enc$";
  for (std::size_t i = 4; i < sealed.size(); ++i) {
    spaced += sealed[i];
    if (i % 3 == 0) spaced += i % 2 ? " " : "\r\n";
  }
  EXPECT_EQ(_dec_str(Json(spaced), abc_key()), Json("สวัสดี 📊 report"));
}

TEST(Sealing, FailsOnNonAsciiOrAnUnfinishedGroup) {
  EXPECT_FALSE(_dec_str(Json("enc$QQ==é")).has_value());
  EXPECT_FALSE(_dec_str(Json("enc$QQ")).has_value());
  EXPECT_FALSE(_dec_str(Json("enc$Q")).has_value());
}

TEST(Sealing, SealsTheSecretMembersOfACopy) {
  const Json plain = Json::parse(R"({
    "db": {"host": "h", "port": 1, "user": "u", "password": "p"},
    "telegram": {"unit": "U", "bot_token": "t", "chat_id": "c"},
    "telegram_list": [{"unit": "A", "bot_token": "b", "chat_id": "1"}, 5],
    "jobs": [{"name": "n", "bot_token": "jt", "sql": "s"}, {"name": "no token"}, "x"],
    "users": [{"username": "tg", "password": "pw"}, {"username": "nopw"}],
    "extra": "e"})");
  const Json sealed = _encrypt_cfg_for_disk(plain, abc_key());
  EXPECT_EQ(plain["db"]["user"], "u");  // the original is untouched
  auto seal = [](const char* text) { return _enc_str(Json(text), abc_key()); };
  EXPECT_EQ(sealed["db"]["host"], "h");
  EXPECT_EQ(sealed["db"]["user"], seal("u"));
  EXPECT_EQ(sealed["db"]["password"], seal("p"));
  EXPECT_EQ(sealed["db"]["database"], "");  // absent: written as empty text
  EXPECT_EQ(sealed["telegram"]["bot_token"], seal("t"));
  EXPECT_EQ(sealed["telegram"]["chat_id"], "c");
  EXPECT_EQ(sealed["telegram_list"][0]["bot_token"], seal("b"));
  EXPECT_EQ(sealed["telegram_list"][1], 5);
  EXPECT_EQ(sealed["jobs"][0]["bot_token"], seal("jt"));
  EXPECT_EQ(sealed["jobs"][0]["sql"], "s");
  EXPECT_EQ(sealed["jobs"][1]["bot_token"], "");
  EXPECT_EQ(sealed["users"][0]["password"], seal("pw"));
  EXPECT_EQ(sealed["users"][0]["username"], "tg");
  EXPECT_EQ(sealed["users"][1]["password"], "");
  EXPECT_EQ(sealed.back(), true);
  EXPECT_EQ((--sealed.end()).key(), "__enc__");

  Json unsealed = sealed;
  _decrypt_cfg_in_memory(unsealed, abc_key());
  EXPECT_EQ(unsealed["db"]["user"], "u");
  EXPECT_EQ(unsealed["jobs"][0]["bot_token"], "jt");
  EXPECT_EQ(unsealed["users"][0]["password"], "pw");
}

TEST(Sealing, MarkerIsAddedToADocumentWithoutSecretsAndKeptInPlace) {
  const Json sealed = _encrypt_cfg_for_disk(Json::object(), abc_key());
  EXPECT_EQ(sealed.dump(), R"({"__enc__":true})");
  const Json again = _encrypt_cfg_for_disk(Json::parse(R"({"__enc__": false, "x": 1})"), abc_key());
  EXPECT_EQ(again.dump(), R"({"__enc__":true,"x":1})");
}

TEST(Sealing, SectionsOfTheWrongTypeArePassedOver) {
  Json doc = Json::parse(
      R"({"db": [1], "telegram": "t", "telegram_list": {"bot_token": "x"}, "jobs": "j",
          "users": [1, {"password": "enc$+w=="}]})");
  const Json sealed = _encrypt_cfg_for_disk(doc, abc_key());
  EXPECT_EQ(sealed["db"], Json::array({1}));
  EXPECT_EQ(sealed["telegram_list"]["bot_token"], "x");
  _decrypt_cfg_in_memory(doc, abc_key());
  EXPECT_EQ(doc["users"][1]["password"], "A");
}

TEST(Sealing, EachValueIsUnsealedOnItsOwn) {
  const std::string foreign =
      _enc_str(Json("สวัสดี 📊 report"), _kdf("other-pass-1234")).get<std::string>();
  Json doc = Json::parse(R"({
    "db": {"user": "enc$yBd5yw==", "password": "enc$yBd5y", "database": "enc$+w=="},
    "telegram": {"unit": "U"},
    "jobs": [{"name": "n"}],
    "users": [{"username": "u", "password": "enc$+w=="}]})");
  doc["telegram_list"] = {{{"unit", "A"}, {"bot_token", foreign}}};
  UnsealFailures failures;
  _decrypt_cfg_in_memory(doc, abc_key(), &failures);
  EXPECT_EQ(doc["db"]["user"], "root");
  EXPECT_EQ(doc["db"]["password"], "enc$yBd5y");  // broken: stays as read
  EXPECT_EQ(doc["db"]["database"], "A");          // the members after it unseal all the same
  EXPECT_EQ(doc["telegram"]["bot_token"], "");
  EXPECT_EQ(doc["telegram_list"][0]["bot_token"], foreign);  // not text: stays as read
  EXPECT_EQ(doc["jobs"][0]["bot_token"], "");
  EXPECT_EQ(doc["users"][0]["password"], "A");
  EXPECT_EQ(failures.broken, 1u);
  EXPECT_EQ(failures.not_utf8_text, 1u);
  EXPECT_EQ(failures.texts, (KeptSealed{"enc$yBd5y", foreign}));
}

TEST(Sealing, ValuesThatCouldNotBeUnsealedAreWrittenBackAsTheyAre) {
  Document doc(Json::parse(R"({
    "db": {"user": "enc$yBd5yw==", "password": "enc$yBd5y"},
    "jobs": [{"name": "n", "bot_token": "enc$yBd5y"}, {"name": "m", "bot_token": "enc$+w=="}]})"));
  _decrypt_cfg_in_memory(doc, abc_key());
  EXPECT_EQ(doc.file_notes().kept_sealed, KeptSealed{"enc$yBd5y"});
  (*doc.jobs()[1])["bot_token"] = "enc$yBd5yw==";  // typed by a user: a plain text like any other

  const Json file = _encrypt_cfg_for_disk(doc, abc_key()).to_json();
  EXPECT_EQ(file["db"]["user"], "enc$yBd5yw==");
  EXPECT_EQ(file["db"]["password"], "enc$yBd5y");
  EXPECT_EQ(file["jobs"][0]["bot_token"], "enc$yBd5y");
  EXPECT_EQ(file["jobs"][1]["bot_token"], _enc_str(Json("enc$yBd5yw=="), abc_key()));
}

TEST(Sealing, AbsentMembersComeBackAsEmptyText) {
  Json doc = Json::parse(R"({"db": {}, "jobs": [{"name": "n"}]})");
  _decrypt_cfg_in_memory(doc, abc_key());
  EXPECT_EQ(doc["db"].dump(), R"({"user":"","password":"","database":""})");
  EXPECT_EQ(doc["jobs"][0]["bot_token"], "");
}

TEST(Sealing, TheProxySettingIsSealedWhenPresentAndNeverAdded) {
  const std::string setting = "http://somchai:Secret-42@proxy.hospital.local:8080";
  const Json plain = Json{{"telegram_proxy", setting}, {"x", 1}};
  const Json sealed = _encrypt_cfg_for_disk(plain, abc_key());
  EXPECT_EQ(sealed["telegram_proxy"], _enc_str(Json(setting), abc_key()));
  EXPECT_EQ(sealed.dump().find("Secret"), std::string::npos);
  EXPECT_EQ(sealed.begin().key(), "telegram_proxy");  // in its place
  Json unsealed = sealed;
  _decrypt_cfg_in_memory(unsealed, abc_key());
  EXPECT_EQ(unsealed["telegram_proxy"], setting);

  // Absent means automatic; empty text stays empty; a plain value in a file is read as it is.
  EXPECT_FALSE(_encrypt_cfg_for_disk(Json{{"x", 1}}, abc_key()).contains("telegram_proxy"));
  EXPECT_EQ(_encrypt_cfg_for_disk(Json{{"telegram_proxy", ""}}, abc_key())["telegram_proxy"], "");
  Json hand_written = Json{{"telegram_proxy", "direct"}};
  _decrypt_cfg_in_memory(hand_written, abc_key());
  EXPECT_EQ(hand_written["telegram_proxy"], "direct");
}

TEST(Sealing, TheAlertTargetsTokenIsSealedLikeTheDefaultTargetsAndNeverAdded) {
  const Json plain = Json::parse(R"({
    "telegram": {"unit": "", "bot_token": "111:default", "chat_id": "1"},
    "alert_target": {"unit": "ER", "bot_token": "222:alert", "chat_id": "-5"}})");
  const Json sealed = _encrypt_cfg_for_disk(plain, abc_key());
  EXPECT_EQ(sealed["alert_target"]["bot_token"], _enc_str(Json("222:alert"), abc_key()));
  EXPECT_EQ(sealed["alert_target"]["unit"], "ER");
  EXPECT_EQ(sealed["alert_target"]["chat_id"], "-5");
  Json unsealed = sealed;
  _decrypt_cfg_in_memory(unsealed, abc_key());
  EXPECT_EQ(unsealed["alert_target"], plain["alert_target"]);

  // Absent stays absent; a token left out is written as empty text, as for "telegram".
  EXPECT_FALSE(_encrypt_cfg_for_disk(Json{{"x", 1}}, abc_key()).contains("alert_target"));
  EXPECT_EQ(
      _encrypt_cfg_for_disk(Json{{"alert_target", {{"unit", "ER"}}}}, abc_key())["alert_target"]
          .dump(),
      R"({"unit":"ER","bot_token":""})");
  // A value of another shape is passed over in both directions.
  for (const Json& foreign : {Json("enc$+w=="), Json::array({"enc$+w=="}), Json(nullptr)}) {
    Json doc = {{"alert_target", foreign}};
    EXPECT_EQ(_encrypt_cfg_for_disk(doc, abc_key())["alert_target"], foreign) << foreign.dump();
    _decrypt_cfg_in_memory(doc, abc_key());
    EXPECT_EQ(doc["alert_target"], foreign) << foreign.dump();
  }
}

TEST(Sealing, ABrokenValueIsSealedAgainAndComesBackOnceSealed) {
  const Json broken = "enc$yBd5y";
  const Json twice = _enc_str(broken, abc_key());
  EXPECT_EQ(_dec_str(twice, abc_key()), broken);
}

TEST(Sealing, DocumentsUnsealTheirOwnRecordsInPlace) {
  Document doc(Json::parse(R"({"jobs": [{"name": "a", "bot_token": "enc$+w=="}]})"));
  const JobRecord record = doc.jobs()[0];
  Document& same = _decrypt_cfg_in_memory(doc, abc_key());
  EXPECT_EQ(&same, &doc);
  EXPECT_EQ(doc.jobs()[0], record);
  EXPECT_EQ((*record)["bot_token"], "A");

  const Document sealed = _encrypt_cfg_for_disk(doc, abc_key());
  EXPECT_EQ((*sealed.jobs()[0])["bot_token"], "enc$+w==");
  EXPECT_EQ((*record)["bot_token"], "A");
  EXPECT_NE(sealed.jobs()[0], record);
}

}  // namespace
}  // namespace varnock::config
