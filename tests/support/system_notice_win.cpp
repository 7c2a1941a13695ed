#include <windows.h>

#include <charconv>
#include <cstdint>
#include <string_view>

#include "tests/support/system_notice.h"

namespace varnock::test {
namespace {

struct Message {
  SystemNotice notice;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

const Message MESSAGES[] = {
    {SystemNotice::suspend, WM_POWERBROADCAST, PBT_APMSUSPEND, 0},
    {SystemNotice::resume_automatic, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0},
    {SystemNotice::resume_by_user, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0},
    {SystemNotice::query_log_off, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF)},
    {SystemNotice::end_log_off, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF)},
    {SystemNotice::query_shut_down, WM_QUERYENDSESSION, 0, 0},
    {SystemNotice::end_shut_down, WM_ENDSESSION, TRUE, 0},
    {SystemNotice::end_called_off, WM_ENDSESSION, FALSE, 0},
};

}  // namespace

bool send_system_notice(ui::tk::Interp& interp, const std::string& toplevel, SystemNotice notice) {
  const std::string answer = interp.call("wm", "frame", toplevel);
  std::string_view text = answer;
  if (text.starts_with("0x")) text.remove_prefix(2);
  std::uintptr_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  for (const Message& m : MESSAGES) {
    if (m.notice == notice) {
      SendMessageW(reinterpret_cast<HWND>(value), m.message, m.wparam, m.lparam);
      return true;
    }
  }
  return false;
}

}  // namespace varnock::test
