// X11 tells a program nothing of sleep or the session's end; the scheduler notices a sleep by
// itself (the wall clock ran ahead of the awake time), and a session that ends takes the display
// and with it the program.
#include "ui/widgets/system_notices.h"

namespace varnock::ui {

struct SystemNotices::Hook {};

SystemNotices::SystemNotices(tk::Interp&, const std::string&, SystemNoticeHandlers) {}

SystemNotices::~SystemNotices() = default;

bool SystemNotices::listening() const {
  return false;
}

}  // namespace varnock::ui
