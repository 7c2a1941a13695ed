// Text crossing into and out of Tcl: Thai, emoji beyond U+FFFF and hostile text arrive as
// themselves through real widgets.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/support/tk_harness.h"
#include "ui/tk/interp.h"

namespace varnock::ui::tk {
namespace {

using test::TkHarness;

// Every word goes to Tcl as itself; a pointer is no word at all.
template <class T>
concept Word = requires(const T& value) {
  to_tcl(value);
};
static_assert(Word<const char*> && Word<std::string> && Word<bool> && Word<long long> &&
              Word<double>);
static_assert(!Word<Tcl_Obj*> && !Word<const std::string*> && !Word<char>);

class TextBoundary : public ::testing::Test {
 protected:
  TkHarness tk;
  Interp& in = tk.interp();
};

constexpr const char* kTexts[] = {
    "📊 รายงาน",
    "ที่ นี่ 🗑️ลบ ✏️แก้ไข",
    "a📊b\U0001F501c",
    "line one\nline two 🎨\n",
    "",
};

TEST_F(TextBoundary, TextWidgetEntryAndLabelGiveBackWhatTheyGot) {
  in.call("text", ".t");
  in.call("ttk::entry", ".e");
  in.call("ttk::label", ".l");
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    in.call(".t", "delete", "1.0", "end");
    in.call(".t", "insert", "1.0", text);
    EXPECT_EQ(in.call(".t", "get", "1.0", "end-1c"), text);

    in.call(".e", "delete", 0, "end");
    in.call(".e", "insert", 0, text);
    EXPECT_EQ(in.call(".e", "get"), text);

    in.call(".l", "configure", "-text", text);
    EXPECT_EQ(in.call(".l", "cget", "-text"), text);
  }
}

TEST_F(TextBoundary, EmojiIsDeletedWholeAndCaseMappingLeavesItAlone) {
  in.call("text", ".t");
  in.call("pack", ".t");
  in.call(".t", "insert", "1.0", "a📊b");
  in.call(".t", "mark", "set", "insert", "1.end-1c");  // after the emoji
  in.call("focus", "-force", ".t");
  tk.update();
  in.call("event", "generate", ".t", "<BackSpace>");
  EXPECT_EQ(in.call(".t", "get", "1.0", "end-1c"), "ab");

  in.call("ttk::entry", ".e");
  in.call(".e", "insert", 0, "📊 รายงาน");
  // Tcl counts the emoji as two characters (a surrogate pair); both go together.
  in.call(".e", "delete", 0, 2);
  EXPECT_EQ(in.call(".e", "get"), " รายงาน");

  EXPECT_EQ(in.call("string", "toupper", "ab📊 รายงาน"), "AB📊 รายงาน");
  EXPECT_EQ(in.call("string", "tolower", "X🗑️"), "x🗑️");
}

TEST_F(TextBoundary, HalfAnEmojiLeftInAWidgetComesOutAsOneReplacementCharacter) {
  in.call("ttk::entry", ".e");
  in.call(".e", "insert", 0, "a📊b");
  in.call(".e", "delete", 2);  // the second half of the pair, as the entry's BackSpace does
  EXPECT_EQ(in.call(".e", "get"), "a\uFFFDb");
}

TEST_F(TextBoundary, NulRoundTripsThroughAVariable) {
  const std::string text("a\0b📊", 7);
  in.set_var("v", text);
  EXPECT_EQ(in.get_var("v"), text);
  EXPECT_EQ(in.call("string", "length", text), "5");
}

TEST_F(TextBoundary, HostileTextShowsAsItselfAndRunsNothing) {
  const std::filesystem::path marker = std::filesystem::temp_directory_path() /
                                       ("varnock-tk-" + std::to_string(std::random_device{}()));
  std::filesystem::remove(marker);
  const std::string hostile = "[exec touch " + marker.string() + "] {a $b";
  const std::string variants[] = {hostile, hostile + "\\", "} " + hostile, "\"" + hostile + "\""};

  in.call("ttk::label", ".l");
  in.call("text", ".t");
  in.call("ttk::entry", ".e");
  in.call("ttk::treeview", ".tv", "-columns", make_list("a", "b"), "-show", "headings");
  for (const std::string& text : variants) {
    SCOPED_TRACE(text);
    in.call(".l", "configure", "-text", text);
    EXPECT_EQ(in.call(".l", "cget", "-text"), text);

    in.call(".t", "delete", "1.0", "end");
    in.call(".t", "insert", "end", text);
    EXPECT_EQ(in.call(".t", "get", "1.0", "end-1c"), text);

    in.call(".e", "delete", 0, "end");
    in.call(".e", "insert", 0, text);
    EXPECT_EQ(in.call(".e", "get"), text);

    const std::string item = in.call(".tv", "insert", "", "end", "-values", make_list(text, "x"));
    EXPECT_EQ(in.call_list(".tv", "item", item, "-values"), (std::vector<std::string>{text, "x"}));

    in.call("wm", "title", ".", text);
    EXPECT_EQ(in.call("wm", "title", "."), text);
  }
  tk.update();
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace varnock::ui::tk
