// The user editor: a user name and a password, for adding or changing one user entry.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/widgets/toplevel.h"

namespace varnock::ui {

class UserEditDialog : public Toplevel {
 public:
  // Receives the trimmed user name and password when the user confirms.
  using OnOk = std::function<void(const std::string& username, const std::string& password)>;

  // Modal over `master` (takes the application's input grab, stays above it).
  UserEditDialog(tk::Interp& interp, const std::string& master, std::string_view title = "เพิ่มผู้ใช้",
                 std::string_view username = {}, std::string_view password = {}, OnOk on_ok = {},
                 const WindowIconFn& set_window_icon = {});

  // "ตกลง": hands the trimmed texts to on_ok (when given), then closes the editor.
  void _ok();

  const std::string& ent_user() const { return ent_user_; }
  const std::string& ent_pass() const { return ent_pass_; }
  const std::string& btn_ok() const { return btn_ok_; }
  const std::string& btn_cancel() const { return btn_cancel_; }

 private:
  OnOk on_ok_;
  std::string ent_user_;
  std::string ent_pass_;
  std::string btn_ok_;
  std::string btn_cancel_;
};

}  // namespace varnock::ui
