#include "ui/tk/message_box.h"

#include "util/secret_filter.h"

namespace varnock::ui::tk {
namespace {

std::string show(Interp& interp, std::string_view type, std::string_view icon,
                 std::string_view title, std::string_view message, std::string_view parent) {
  return message_box(interp, {std::string(type), std::string(icon), std::string(title),
                              std::string(message), std::string(parent)});
}

}  // namespace

std::string message_box(Interp& interp, const MessageBoxOptions& options) {
  // The last step before the screen: a failure text from a library may quote a secret.
  const util::SecretFilter& secrets = util::process_secret_filter();
  const std::string title = secrets.scrub(options.title);
  const std::string message = secrets.scrub(options.message);
  if (options.parent.empty()) {
    return interp.call("tk_messageBox", "-type", options.type, "-icon", options.icon, "-title",
                       title, "-message", message);
  }
  return interp.call("tk_messageBox", "-type", options.type, "-icon", options.icon, "-title", title,
                     "-message", message, "-parent", options.parent);
}

void show_info(Interp& interp, std::string_view title, std::string_view message,
               std::string_view parent) {
  show(interp, "ok", "info", title, message, parent);
}

void show_warning(Interp& interp, std::string_view title, std::string_view message,
                  std::string_view parent) {
  show(interp, "ok", "warning", title, message, parent);
}

void show_error(Interp& interp, std::string_view title, std::string_view message,
                std::string_view parent) {
  show(interp, "ok", "error", title, message, parent);
}

bool ask_yes_no(Interp& interp, std::string_view title, std::string_view message,
                std::string_view parent) {
  return show(interp, "yesno", "question", title, message, parent) == "yes";
}

}  // namespace varnock::ui::tk
