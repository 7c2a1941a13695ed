// Message boxes go through tk_messageBox, answered by the harness's recorder or by a real click.
#include "ui/tk/message_box.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/real_message_box.h"
#include "tests/support/tk_harness.h"
#include "util/secret_filter.h"

namespace varnock::ui::tk {
namespace {

using test::open_message_box_title;
using test::press_message_box_button;
using test::RecordedMessageBox;
using test::TkHarness;

TEST(MessageBox, EachKindCallsTkMessageBoxWithItsTypeAndIcon) {
  TkHarness tk;
  Interp& in = tk.interp();
  in.call("toplevel", ".dlg");
  tk.message_boxes().answer("yes");
  tk.message_boxes().answer("no");
  tk.message_boxes().answer("cancel");

  show_info(in, "Preview", "กรุณาเลือกงานก่อน");
  show_warning(in, "คำเตือน", "[exec x] {", ".dlg");
  show_error(in, "SQL Error", "1146 Table 't.x' doesn't exist");
  EXPECT_TRUE(ask_yes_no(in, "ยืนยัน", "ลบงานนี้หรือไม่?"));
  EXPECT_FALSE(ask_yes_no(in, "ยืนยัน", "ลบงานนี้หรือไม่?", ".dlg"));
  EXPECT_EQ(message_box(in, {"okcancel", "warning", "t", "m", ""}), "cancel");

  const std::vector<RecordedMessageBox> expected{
      {"ok", "info", "Preview", "กรุณาเลือกงานก่อน", ""},
      {"ok", "warning", "คำเตือน", "[exec x] {", ".dlg"},
      {"ok", "error", "SQL Error", "1146 Table 't.x' doesn't exist", ""},
      {"yesno", "question", "ยืนยัน", "ลบงานนี้หรือไม่?", ""},
      {"yesno", "question", "ยืนยัน", "ลบงานนี้หรือไม่?", ".dlg"},
      {"okcancel", "warning", "t", "m", ""},
  };
  EXPECT_EQ(tk.message_boxes().calls(), expected);
}

TEST(MessageBox, ShowsNoSecretTheProgramKnows) {
  TkHarness tk;
  util::process_secret_filter().remember("box-token:77");
  show_error(tk.interp(), "box-token:77", "Could not connect: /botbox-token%3A77/sendMessage");
  const std::vector<RecordedMessageBox> expected{
      {"ok", "error", "***", "Could not connect: /bot***/sendMessage", ""}};
  EXPECT_EQ(tk.message_boxes().calls(), expected);
}

TEST(MessageBox, AnUnscriptedQuestionFailsInsteadOfBeingAnsweredByChance) {
  TkHarness tk;
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW(ask_yes_no(tk.interp(), "ยืนยัน", "ลบงานนี้หรือไม่?"), TclError),
                          "no scripted answer");
}

TEST(MessageBox, RealBoxIsAnsweredByItsButton) {
  TkHarness tk(TkHarness::Options{.record_message_boxes = false});
  Interp& in = tk.interp();
  std::optional<std::string> open_title;
  // The box opens inside ask_yes_no, whose wait runs this timer: it looks until the box is up.
  std::function<void()> answer = [&] {
    open_title = open_message_box_title(in);
    if (!open_title) {
      in.after(50, answer);
      return;
    }
    EXPECT_TRUE(press_message_box_button(in, "yes"));
  };
  in.after(50, answer);
  EXPECT_TRUE(ask_yes_no(in, "ยืนยัน 📊", "ลบงานนี้หรือไม่?"));
  EXPECT_EQ(open_title, "ยืนยัน 📊");
}

}  // namespace
}  // namespace varnock::ui::tk
