#include <windows.h>

#include <shobjidl.h>

#include "config/install_settings.h"
#include "shell/app_user_model_id.h"
#include "util/wide_text.h"

namespace varnock::shell {
namespace {

// Looked up at run time: older systems lack the functions, and that is no failure either.
template <typename Function>
Function shell32_function(const char* name) {
  HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
  if (shell32 == nullptr) shell32 = LoadLibraryW(L"shell32.dll");
  if (shell32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(shell32, name)));
}

}  // namespace

void set_app_user_model_id() {
  const std::wstring id = util::to_wide(config::app_id());
  if (id.empty()) return;
  using SetId = HRESULT(WINAPI*)(PCWSTR);
  if (auto set_id = shell32_function<SetId>("SetCurrentProcessExplicitAppUserModelID"))
    set_id(id.c_str());
}

std::string app_user_model_id() {
  using GetId = HRESULT(WINAPI*)(PWSTR*);
  auto get_id = shell32_function<GetId>("GetCurrentProcessExplicitAppUserModelID");
  PWSTR id = nullptr;
  if (get_id == nullptr || FAILED(get_id(&id)) || id == nullptr) return {};
  std::string text = util::from_wide(id);
  CoTaskMemFree(id);
  return text;
}

}  // namespace varnock::shell
