#include "tests/support/file_holder_win.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace varnock::test {

struct FileHolder::Process {
  PROCESS_INFORMATION info{};
  ~Process() {
    if (info.hProcess != nullptr) {
      WaitForSingleObject(info.hProcess, INFINITE);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
};

FileHolder::FileHolder(const std::filesystem::path& path, std::chrono::milliseconds how_long)
    : process_(std::make_unique<Process>()) {
  const std::wstring event_name = L"Local\\varnock-test-held-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount64());
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
  if (held == nullptr) throw std::runtime_error("cannot create the helper's event");
  std::wstring command = L"\"" VARNOCK_HOLD_FILE_EXE_W L"\" \"" + path.wstring() + L"\" " +
                         std::to_wstring(how_long.count()) + L" " + event_name;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_->info)) {
    CloseHandle(held);
    throw std::runtime_error("cannot start hold_file.exe");
  }
  const HANDLE waits[] = {held, process_->info.hProcess};
  const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 30000);
  CloseHandle(held);
  if (woke != WAIT_OBJECT_0) throw std::runtime_error("hold_file.exe did not hold the file");
}

FileHolder::~FileHolder() = default;

bool FileHolder::released() const {
  return WaitForSingleObject(process_->info.hProcess, 0) == WAIT_OBJECT_0;
}

}  // namespace varnock::test
