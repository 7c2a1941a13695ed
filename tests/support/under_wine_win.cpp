#include <windows.h>

#include "tests/support/under_wine.h"

namespace varnock::test {

bool running_under_wine() {
  // Wine's ntdll exports its version; Windows' does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace varnock::test
