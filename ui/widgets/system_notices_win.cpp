// The system's notices on Windows: a subclass of the toplevel's frame window.
#ifndef _WIN32
#error "Windows only: CMake builds system_notices_x11.cpp elsewhere"
#endif

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "ui/widgets/system_notices.h"

namespace varnock::ui {

struct SystemNotices::Hook {
  HWND inner = nullptr;  // the toplevel's own window, inside the frame
  HWND frame = nullptr;  // null once the toplevel is gone
  SystemNoticeHandlers handlers;
};

namespace {

template <class Handler, class... A>
void tell(const Handler& handler, A... arguments) noexcept {
  if (!handler) return;
  // Nothing may unwind through the system's message dispatch.
  try {
    handler(arguments...);
  } catch (...) {
  }
}

LRESULT CALLBACK notice_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                             DWORD_PTR data) {
  auto* hook = reinterpret_cast<SystemNotices::Hook*>(data);
  switch (message) {
    case WM_POWERBROADCAST:
      if (wparam == PBT_APMSUSPEND) tell(hook->handlers.suspending);
      // Automatic resume always comes; the one for a present user may follow it.
      if (wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND)
        tell(hook->handlers.resumed);
      break;
    case WM_QUERYENDSESSION:
      tell(hook->handlers.session_may_end);
      break;
    case WM_ENDSESSION:
      if (wparam) {
        const bool log_off = (static_cast<std::uint64_t>(lparam) & ENDSESSION_LOGOFF) != 0;
        tell(hook->handlers.session_ends, log_off ? SessionEnd::log_off : SessionEnd::shut_down);
      }
      break;
    case WM_NCDESTROY: {
      RemoveWindowSubclass(window, notice_proc, id);
      hook->frame = nullptr;
      // Tk gives a toplevel a new frame now and then (at its first map, for some `wm` settings),
      // moving the toplevel's own window into it before the old frame goes: follow it there.
      const HWND next = IsWindow(hook->inner) ? GetAncestor(hook->inner, GA_ROOT) : nullptr;
      if (next != nullptr && next != window && SetWindowSubclass(next, notice_proc, id, data))
        hook->frame = next;
      break;
    }
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

// Several listeners may share a window: each is named by its own hook.
UINT_PTR id_of(const SystemNotices::Hook* hook) {
  return reinterpret_cast<UINT_PTR>(hook);
}

// Tk answers `winfo id` and `wm frame` with a handle in hexadecimal, "0x" first.
HWND handle_of(const std::string& answer) {
  std::string_view text = answer;
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::uintptr_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return reinterpret_cast<HWND>(value);
}

}  // namespace

SystemNotices::SystemNotices(tk::Interp& interp, const std::string& toplevel,
                             SystemNoticeHandlers handlers)
    : hook_(std::make_unique<Hook>()) {
  hook_->handlers = std::move(handlers);
  const HWND frame = handle_of(interp.call("wm", "frame", toplevel));
  hook_->inner = handle_of(interp.call("winfo", "id", toplevel));
  // Until Tk makes the frame, "wm frame" names the toplevel's own window, which hears nothing.
  if (frame != nullptr && frame != hook_->inner &&
      SetWindowSubclass(frame, notice_proc, id_of(hook_.get()),
                        reinterpret_cast<DWORD_PTR>(hook_.get())))
    hook_->frame = frame;
}

SystemNotices::~SystemNotices() {
  if (hook_->frame != nullptr) RemoveWindowSubclass(hook_->frame, notice_proc, id_of(hook_.get()));
}

bool SystemNotices::listening() const {
  return hook_->frame != nullptr;
}

}  // namespace varnock::ui
