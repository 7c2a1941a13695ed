// The labelled field, the passphrase prompt and Tk's Thai button texts, in a real interpreter.
#include <gtest/gtest.h>

#include "tests/support/platform_look.h"
#include "tests/support/tk_harness.h"
#include "ui/dialogs/password_prompt.h"
#include "ui/dialogs/thai_catalogue.h"
#include "ui/widgets/labeled_entry.h"

namespace varnock::test {
namespace {

TEST(LabeledEntry, PacksALabelledRowAndHandsBackTheEntry) {
  TkHarness tk;
  auto& in = tk.interp();
  in.call("toplevel", ".dlg");
  // Brackets and an unmatched brace mean something to Tcl. They would run or break the call if the
  // text were pasted into a script.
  const std::string plain = ui::_labeled_entry(in, ".dlg", "Host", "[exec rm -rf ~] {");
  const std::string masked = ui::_labeled_entry(in, ".dlg", "Password", "secret", "*");
  tk.update();

  const std::string row = in.call("winfo", "parent", plain);
  EXPECT_EQ(in.call("winfo", "parent", row), ".dlg");
  // The row for "Host" was made first, so it comes first among the packed children of the window.
  EXPECT_EQ(in.call_list("pack", "slaves", ".dlg").front(), row);
  const std::vector<std::string> info = in.call_list("pack", "info", row);
  // "pack info" answers with a flat list of option names and values in turn, so the search goes in
  // steps of two and takes the element after the match.
  auto option = [&info](const std::string& name) {
    for (std::size_t i = 0; i + 1 < info.size(); i += 2)
      if (info[i] == name) return info[i + 1];
    return std::string();
  };
  EXPECT_EQ(option("-fill"), "x");
  EXPECT_EQ(option("-padx"), "6");
  EXPECT_EQ(option("-pady"), "4");
  // Packing order is checked too: the label first, then the entry whose path the function
  // returned.
  const std::vector<std::string> parts = in.call_list("pack", "slaves", row);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(in.call(parts[0], "cget", "-text"), "Host");
  EXPECT_EQ(in.call(parts[0], "cget", "-width"), "14");
  EXPECT_EQ(parts[1], plain);
  // Outside text is shown as itself, never run.
  EXPECT_EQ(in.call(plain, "get"), "[exec rm -rf ~] {");
  EXPECT_EQ(in.call(plain, "cget", "-show"), "");
  EXPECT_EQ(in.call(masked, "cget", "-show"), "*");
  EXPECT_EQ(in.call(masked, "get"), "secret");
  EXPECT_EQ(in.call(ui::_labeled_entry(in, ".dlg", "Empty"), "get"), "");
}

// Drives the real prompt the way a user would: the steps run from timers while it waits.
class PasswordPromptTest : public ::testing::Test {
 protected:
  // Message boxes are left unrecorded; the prompt under test is a window of its own below .owner.
  PasswordPromptTest() : tk(TkHarness::Options{.record_message_boxes = false}), in(tk.interp()) {
    in.call("toplevel", ".owner");
    tk.update();
  }
  // ask_password() does not return until the prompt is answered, so the user's steps must be
  // scheduled before the call. The timer then fires while the prompt waits, notes how it looks and
  // runs the steps.
  std::optional<std::string> ask_with(std::function<void(const std::string& prompt)> user) {
    in.after(50, [this, user = std::move(user)] {
      const std::string prompt = ".owner.varnock_password";
      seen_mask = in.call(prompt + ".entry", "cget", "-show");
      seen_title = in.call("wm", "title", prompt);
      seen_grab = in.call("grab", "current");
      user(prompt);
    });
    return ui::ask_password(in, ".owner", "รหัสผ่าน", "กรุณาใส่รหัสผ่าน");
  }
  // Tk sends generated key events to the window that has the focus, so the widget must take it
  // first, by force if the application is in the background.
  void key(const std::string& widget, const char* sequence) {
    in.call("focus", "-force", widget);
    in.call("event", "generate", widget, sequence);
  }

  // tk has to stay above in, since members are initialised in this order and in refers to the
  // interpreter inside tk.
  TkHarness tk;
  ui::tk::Interp& in;
  std::string seen_mask, seen_title, seen_grab;
};

TEST_F(PasswordPromptTest, OkAndEnterGiveTheTypedTextExactly) {
  EXPECT_EQ(ask_with([this](const std::string& p) {
              // The outer spaces must come back as typed, because they may be part of a password.
              in.call(p + ".entry", "insert", 0, " pass word ");
              in.call(p + ".buttons.ok", "invoke");
            }),
            " pass word ");
  EXPECT_EQ(seen_mask, "*");
  EXPECT_EQ(seen_title, "รหัสผ่าน");
  EXPECT_EQ(seen_grab, ".owner.varnock_password");
  // The second prompt takes the same window path, which works only if the first one is gone.
  EXPECT_EQ(ask_with([this](const std::string& p) {
              in.call(p + ".entry", "insert", 0, "{[x]}");
              key(p + ".entry", "<KeyPress-Return>");
            }),
            "{[x]}");
  EXPECT_EQ(in.call("winfo", "exists", ".owner.varnock_password"), "0");
}

TEST_F(PasswordPromptTest, CancelEscapeAndClosingGiveNothing) {
  const std::vector<std::function<void(const std::string&)>> ways = {
      [this](const std::string& p) { in.call(p + ".buttons.cancel", "invoke"); },
      [this](const std::string& p) { key(p + ".entry", "<KeyPress-Escape>"); },
      [this](const std::string& p) {
        // Runs the script registered for the close button, which is what the window manager's
        // request leads to.
        in.call("eval", in.call("wm", "protocol", p, "WM_DELETE_WINDOW"));
      },
      [this](const std::string& p) { in.call("destroy", p); },
  };
  for (const auto& way : ways) {
    // Text is typed first, so an empty optional shows that it was thrown away and not that nothing
    // was there.
    EXPECT_EQ(ask_with([this, &way](const std::string& p) {
                in.call(p + ".entry", "insert", 0, "typed");
                way(p);
              }),
              std::nullopt);
  }
}

TEST(ThaiMessageCatalogue, TkMessageBoxesReadThai) {
  if (!LOOK.tk_draws_message_boxes) {
    GTEST_SKIP() << "Windows shows its own message boxes, labelled in the system's language";
  }
  // The recorder must be off here, since the labels are read from the box that Tk itself draws.
  TkHarness tk(TkHarness::Options{.record_message_boxes = false});
  auto& in = tk.interp();
  ui::install_thai_message_catalogue(in);
  std::vector<std::string> labels;
  // tk_messageBox waits for an answer, so a timer reads the labels and presses "yes" while the box
  // is open. Afterwards the widgets no longer exist.
  in.after(100, [&] {
    labels = {in.call(".__tk__messagebox.yes", "cget", "-text"),
              in.call(".__tk__messagebox.no", "cget", "-text")};
    in.call(".__tk__messagebox.yes", "invoke");
  });
  EXPECT_EQ(in.call("tk_messageBox", "-type", "yesno", "-title", "ยืนยัน", "-message", "?"), "yes");
  EXPECT_EQ(labels, (std::vector<std::string>{"ใช่", "ไม่ใช่"}));
  // msgcat looks a text up in the namespace of its caller, so the lookup runs inside ::tk, where
  // Tk asks for its own labels.
  EXPECT_EQ(in.eval("namespace eval ::tk {::msgcat::mc &OK}"), "ตกลง");
  EXPECT_EQ(in.eval("namespace eval ::tk {::msgcat::mc &Cancel}"), "ยกเลิก");
}

}  // namespace
}  // namespace varnock::test
