#include "shell/app_user_model_id.h"

#ifdef _WIN32
#include <shobjidl.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "config/install_settings.h"
#endif

namespace varnock::shell {

#ifdef _WIN32
void set_app_user_model_id() {
  const std::string_view id = config::app_id();
  if (id.empty()) return;
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, id.data(), static_cast<int>(id.size()), nullptr, 0);
  if (length <= 0) return;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, id.data(), static_cast<int>(id.size()), wide.data(), length);
  // Looked up at run time: older systems lack the function, and that is no failure either.
  HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
  if (shell32 == nullptr) shell32 = LoadLibraryW(L"shell32.dll");
  if (shell32 == nullptr) return;
  using SetId = HRESULT(WINAPI*)(PCWSTR);
  auto set_id = reinterpret_cast<SetId>(
      reinterpret_cast<void*>(GetProcAddress(shell32, "SetCurrentProcessExplicitAppUserModelID")));
  if (set_id != nullptr) set_id(wide.c_str());
}
#else
void set_app_user_model_id() {}
#endif

}  // namespace varnock::shell
