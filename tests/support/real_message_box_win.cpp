#include "tests/support/real_message_box.h"

#include <windows.h>

#include <array>
#include <utility>

#include "util/wide_text.h"

namespace varnock::test {

namespace {

// The dialog class every MessageBoxW window has.
constexpr std::wstring_view DIALOG_CLASS = L"#32770";

constexpr std::array<std::pair<std::string_view, int>, 4> BUTTON_IDS = {{
    {"ok", IDOK},
    {"yes", IDYES},
    {"no", IDNO},
    {"cancel", IDCANCEL},
}};

BOOL CALLBACK find_box(HWND window, LPARAM found) {
  std::array<wchar_t, 16> name{};
  const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  if (std::wstring_view(name.data(), static_cast<std::size_t>(length)) == DIALOG_CLASS &&
      IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The box belongs to the thread that called MessageBoxW: the UI thread, which is this one.
HWND open_box() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), find_box, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

std::optional<std::string> open_message_box_title(ui::tk::Interp&) {
  HWND box = open_box();
  if (box == nullptr) return std::nullopt;
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  title.resize(
      static_cast<std::size_t>(GetWindowTextW(box, title.data(), static_cast<int>(title.size()))));
  return util::from_wide(title);
}

std::optional<MessageBoxArea> open_message_box_area(ui::tk::Interp&) {
  HWND box = open_box();
  RECT frame{};
  if (box == nullptr || !GetWindowRect(box, &frame)) return std::nullopt;
  MessageBoxArea area{frame.left, frame.top, frame.right, frame.bottom, {}};
  for (const auto& [name, id] : BUTTON_IDS) {
    HWND control = GetDlgItem(box, id);
    RECT button{};
    if (control != nullptr && IsWindowVisible(control) && GetWindowRect(control, &button))
      area.buttons.push_back({button.left, button.top, button.right, button.bottom, {}});
  }
  return area;
}

bool press_message_box_button(ui::tk::Interp&, std::string_view button) {
  HWND box = open_box();
  for (const auto& [name, id] : BUTTON_IDS) {
    if (name != button) continue;
    HWND control = box != nullptr ? GetDlgItem(box, id) : nullptr;
    if (control == nullptr) return false;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    return true;
  }
  return false;
}

}  // namespace varnock::test
