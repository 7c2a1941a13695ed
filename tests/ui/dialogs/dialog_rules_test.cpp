// The rules behind the login, the administrator access and the settings dialog, without windows.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "config/install_settings.h"
#include "ui/dialogs/credentials.h"
#include "ui/dialogs/db_fields.h"
#include "ui/widgets/center.h"
#include "ui/widgets/screen_area.h"
#include "ui/widgets/screen_length.h"
#include "ui/widgets/system_dpi.h"

namespace varnock::ui {
namespace {

using Json = nlohmann::ordered_json;

TEST(CredentialsMatch, TrimsTheTypedTextsAndComparesExactly) {
  const Json cfg = Json::parse(R"({"users": [
      {"username": "tg", "password": "pw"},
      {"username": " sp ", "password": "x"},
      {"username": "", "password": "e"},
      {"username": "dup", "password": "a"},
      {"username": "dup", "password": "b"},
      {"username": "nopass"},
      {"password": "nouser"},
      {"username": "num", "password": 5},
      {"username": "\u00dcber", "password": "\u0e01\u0e02"},
      "not an object"]})");
  struct Case {
    const char* user;
    const char* password;
    bool expected;
  };
  static constexpr Case cases[] = {
      {"tg", "pw", true},
      {"  tg\t", "\u3000pw\r\n", true},  // blanks and other white space around both texts
      {"t g", "pw", false},              // inner white space stays
      {"TG", "pw", false},
      {"tg", "PW", false},
      {"tg", "", false},
      {" sp ", "x", false},  // stored with blanks around it: can never log in
      {"sp", "x", false},
      {"", "e", true},  // an empty name matches only an entry whose name is empty
      {"dup", "a", true},
      {"dup", "b", true},
      {"nopass", "", false},
      {"", "nouser", false},
      {"num", "5", false},
      {"\u00dcber", "\u0e01\u0e02", true},
      {"U\u0308ber", "\u0e01\u0e02", false},  // no Unicode normalisation
  };
  for (const Case& c : cases)
    EXPECT_EQ(credentials_match(cfg, c.user, c.password), c.expected)
        << "'" << c.user << "' / '" << c.password << "'";
}

TEST(CredentialsMatch, ADocumentWithoutAUserArrayAcceptsNobody) {
  EXPECT_FALSE(credentials_match(Json::object(), "", ""));
  EXPECT_FALSE(
      credentials_match(Json::parse(R"({"users": {"username": "a", "password": "b"}})"), "a", "b"));
  EXPECT_FALSE(credentials_match(Json::array(), "", ""));
}

TEST(PassphraseMatches, OnlyTheExactPassphrase) {
  const std::string passphrase(config::enc_password());
  ASSERT_FALSE(passphrase.empty());
  EXPECT_TRUE(passphrase_matches(passphrase));
  EXPECT_FALSE(passphrase_matches(passphrase + " "));
  EXPECT_FALSE(passphrase_matches(" " + passphrase));
  EXPECT_FALSE(passphrase_matches(passphrase.substr(0, passphrase.size() - 1)));
  EXPECT_FALSE(passphrase_matches(""));
  std::string other_case = passphrase;
  for (char& c : other_case)
    c = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  if (other_case != passphrase) {
    EXPECT_FALSE(passphrase_matches(other_case));
  }
}

TEST(ReadPort, EmptyMeansTheDefaultAndOtherwiseAWholeNumber) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"", 3306},
      {" 3306 ", 3306},
      {"\u0e53\u0e53\u0e50\u0e56", 3306},  // Thai digits
      {"3_306", 3306},
      {"+3306", 3306},
      {"-1", -1},  // no range check here; the connection refuses it
      {"99999", 99999},
      {"3306.0", std::nullopt},
      {"33 06", std::nullopt},
      {"3__306", std::nullopt},
      {"_3306", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_port(c.text), c.expected) << "'" << c.text << "'";
}

TEST(ReadDbFields, GivesExactlyTheFiveMembersInOrderWithTextsAsTyped) {
  const std::optional<Json> db = read_db_fields({" h ", "", " u", "p ", "d"});
  ASSERT_TRUE(db);
  EXPECT_EQ(db->dump(), R"({"host":" h ","port":3306,"user":" u","password":"p ","database":"d"})");
  EXPECT_FALSE(read_db_fields({"h", "3306.0", "u", "p", "d"}));
}

TEST(DbFieldTexts, ShowsTheDocumentsValuesOrTheDefaults) {
  const DbFieldTexts absent = db_field_texts(Json::object());
  EXPECT_EQ(absent.host, "127.0.0.1");
  EXPECT_EQ(absent.port, "3306");
  EXPECT_EQ(absent.user, "root");
  EXPECT_EQ(absent.password, "");
  EXPECT_EQ(absent.database, "hos");
  const DbFieldTexts given = db_field_texts(Json::parse(
      R"({"host": "db.local", "port": 3307, "user": "rep", "password": "s", "database": "x"})"));
  EXPECT_EQ(given.host, "db.local");
  EXPECT_EQ(given.port, "3307");
  EXPECT_EQ(given.user, "rep");
  EXPECT_EQ(given.password, "s");
  EXPECT_EQ(given.database, "x");
}

TEST(CenterGeometry, HalvesTheFreeSpaceTruncatingTowardZero) {
  struct Case {
    int w, h, screen_width, screen_height;
    const char* expected;
  };
  static constexpr Case cases[] = {
      {600, 600, 800, 700, "600x600+100+50"},
      {600, 600, 1600, 576, "600x600+500+-12"},  // smaller screen: negative after the plus
      {520, 420, 1365, 767, "520x420+422+173"},
      {600, 600, 599, 599, "600x600+0+0"},  // -1 / 2 truncates to 0, not -1
      {320, 150, 1600, 1000, "320x150+640+425"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(center_geometry(c.w, c.h, c.screen_width, c.screen_height), c.expected);
}

TEST(FitWindow, ShrinksOnlyWhatTheUsableAreaCannotHoldWithTheFrame) {
  struct Case {
    WindowSize wanted;
    ScreenArea area;
    WindowSize screen;
    WindowSize expected;
  };
  static constexpr Case cases[] = {
      {{640, 825}, {0, 0, 1366, 768}, {1366, 768}, {640, 688}},   // the job editor on a laptop
      {{600, 600}, {0, 0, 1366, 768}, {1366, 768}, {600, 600}},   // fits: as designed
      {{600, 600}, {0, 27, 1024, 573}, {1024, 600}, {600, 520}},  // a panel at the top
      {{600, 700}, {0, 0, 1366, 728}, {1366, 768}, {600, 608}},   // a task bar at the bottom
      {{1566, 971}, {0, 0, 1366, 768}, {1366, 768}, {1334, 688}},
      {{600, 600}, {0, 0, 10, 20}, {10, 20}, {1, 1}},  // never below one pixel
  };
  for (const Case& c : cases) {
    const WindowSize fitted = fit_window(c.wanted, c.area, c.screen);
    EXPECT_EQ(fitted.width, c.expected.width);
    EXPECT_EQ(fitted.height, c.expected.height);
    // Centred by the rule, the fitted window's frame lies in the area: its corner after the
    // area's start, its far edge (the allowance past the inside) before the area's end.
    if (c.area.width > 2 * FRAME_ALLOWANCE.width && c.area.height > 2 * FRAME_ALLOWANCE.height) {
      const int x = (c.screen.width - fitted.width) / 2;
      const int y = (c.screen.height - fitted.height) / 2;
      EXPECT_GE(x, c.area.x);
      EXPECT_GE(y, c.area.y);
      EXPECT_LE(x + fitted.width + FRAME_ALLOWANCE.width, c.area.x + c.area.width);
      EXPECT_LE(y + fitted.height + FRAME_ALLOWANCE.height, c.area.y + c.area.height);
    }
  }
}

TEST(ScreenLength, GrowsDesignedPixelsWithTheScreensWholeDpi) {
  struct Case {
    const char* tk_scaling;  // pixels per point, as Tk writes it
    int designed;
    int expected;
  };
  static constexpr Case cases[] = {
      {"1.3333333333333333", 1070, 1070},  // 96 DPI (Windows at 100 %)
      {"1.3343840294194902", 1070, 1070},  // 96.08 from an X screen's millimetres: still 96
      {"1.6666666666666667", 60, 75},      // 120 DPI, 125 %
      {"2.0", 6, 9},                       // 144 DPI, 150 %
      {"2.3333333333333335", 10, 18},      // 168 DPI, 175 %: 17.5 rounds up
      {"2.3333333333333335", -6, -11},     // a negative offset grows alike
      {"0.7", 1, 1},                       // a hairline never vanishes
      {"1.3333333333333333", 0, 0},
      {"", 600, 600},  // no number: as designed
      {"nan", 600, 600},
      {"-2", 600, 600},
      {"2x", 600, 600},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenLength::from_tk_scaling(c.tk_scaling)(c.designed), c.expected)
        << c.tk_scaling << " " << c.designed;
  }
}

TEST(XftDpi, ReadsTheLastUsableSettingOfTheResourceText) {
  struct Case {
    const char* resources;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0},
      {"Xft.dpi: 120.5", 120.5},                 // no newline at the end, blanks, a fraction
      {"Xft.dpi:\t96\nXft.dpi:\t168\n", 168.0},  // the last one wins
      {"Xft.dpi:\t168\nXft.dpi:\tlarge\n", std::nullopt},
      {"*dpi:\t144\nXft.dpix:\t144\n", std::nullopt},  // other resources
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpi:\t-96\n", std::nullopt},
      {"Xft.dpi:\t5000\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(xft_dpi(c.resources), c.expected) << c.resources;
}

}  // namespace
}  // namespace varnock::ui
