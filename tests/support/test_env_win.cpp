#include <windows.h>

#include <cstdlib>

#include "tests/support/test_env.h"
#include "util/wide_text.h"

namespace varnock::test {

using util::from_wide;
using util::to_wide;
void set_env(const char* name, const std::string& value) {
  const std::wstring wide_name = to_wide(name);
  SetEnvironmentVariableW(wide_name.c_str(), to_wide(value).c_str());
  _wputenv_s(wide_name.c_str(), to_wide(value).c_str());
}

void unset_env(const char* name) {
  const std::wstring wide_name = to_wide(name);
  SetEnvironmentVariableW(wide_name.c_str(), nullptr);
  _wputenv_s(wide_name.c_str(), L"");
}

std::optional<std::string> get_env(const char* name) {
  const std::wstring wide_name = to_wide(name);
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(written);
  return from_wide(value);
}

}  // namespace varnock::test
