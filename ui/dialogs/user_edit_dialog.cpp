/*
 * Shows a small window with two prefilled entries and hands their trimmed texts to a callback. The
 * constructor only builds the window and takes the grab, so the result comes later, from the event
 * loop. The OK button, Return and the keypad's Enter lead to _ok, which calls the callback and
 * then closes the window; Cancel destroys it without a call, and the grab ends with the window.
 */
#include "ui/dialogs/user_edit_dialog.h"

#include "ui/widgets/screen_length.h"
#include "ui/widgets/widget_path.h"
#include "util/text.h"

namespace varnock::ui {

UserEditDialog::UserEditDialog(tk::Interp& interp, const std::string& master,
                               std::string_view title, std::string_view username,
                               std::string_view password, OnOk on_ok,
                               const WindowIconFn& set_window_icon)
    : Toplevel(interp, child_path(interp, master, "useredit")), on_ok_(std::move(on_ok)) {
  const std::string& w = path();
  interp.call("wm", "title", w, title);
  if (set_window_icon) set_window_icon(w);
  interp.call("wm", "resizable", w, false, false);
  const ScreenLength px(interp);
  interp.call(w, "configure", "-padx", px(10), "-pady", px(10));

  interp.call("ttk::label", w + ".user_label", "-text", "user:");
  interp.call("grid", w + ".user_label", "-row", 0, "-column", 0, "-sticky", "e", "-padx", px(4),
              "-pady", px(6));
  ent_user_ = w + ".user";
  interp.call("ttk::entry", ent_user_, "-width", 28);
  interp.call(ent_user_, "insert", 0, username);
  interp.call("grid", ent_user_, "-row", 0, "-column", 1, "-pady", px(6));

  interp.call("ttk::label", w + ".pass_label", "-text", "password:");
  interp.call("grid", w + ".pass_label", "-row", 1, "-column", 0, "-sticky", "e", "-padx", px(4),
              "-pady", px(6));
  ent_pass_ = w + ".pass";
  interp.call("ttk::entry", ent_pass_, "-width", 28, "-show", "*");
  // The present password is filled in behind the mask, so confirming without touching this entry
  // hands it back, trimmed.
  interp.call(ent_pass_, "insert", 0, password);
  interp.call("grid", ent_pass_, "-row", 1, "-column", 1, "-pady", px(6));

  const std::string buttons = w + ".buttons";
  interp.call("ttk::frame", buttons);
  interp.call("grid", buttons, "-row", 2, "-column", 0, "-columnspan", 2, "-pady", px(8));
  btn_ok_ = buttons + ".ok";
  btn_cancel_ = buttons + ".cancel";
  interp.call("ttk::button", btn_ok_, "-text", "ตกลง", "-command", command([this] { _ok(); }));
  interp.call("pack", btn_ok_, "-side", "left", "-padx", px(6));
  interp.call("ttk::button", btn_cancel_, "-text", "ยกเลิก", "-command",
              command([this] { destroy(); }));
  interp.call("pack", btn_cancel_, "-side", "left");

  // Tk also delivers a key pressed in a child widget to the bindings of its toplevel, so this
  // works from either entry.
  bind(w, "<Return>", [this] { _ok(); });
  bind(w, "<KP_Enter>", [this] { _ok(); });  // the keypad's Enter means the same

  interp.call("wm", "transient", w, master);
  interp.call("grab", "set", w);
  _place(320, 150);
}

// The texts are read before destroy(), which takes the entries away: " tg " is handed over as
// "tg". The callback runs while the window still exists and must not delete this object, because
// destroy() follows.
void UserEditDialog::_ok() {
  if (on_ok_) {
    const std::string username = util::trim(interp().call(ent_user_, "get"));
    const std::string password = util::trim(interp().call(ent_pass_, "get"));
    on_ok_(username, password);
  }
  destroy();
}

}  // namespace varnock::ui
