// Windows, under Wine: the reader is the build machine's own (/usr/bin/python3 with openpyxl), a
// Unix program that Wine starts when asked to run a file that is no Windows program. Wine hands
// back no handle of such a process, so the reader writes its answer whole to a file (through a
// rename) and the test waits for that file. A real Windows PC has no such reader: there the
// tests that read a workbook fail with this text.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/xlsx_reader.h"
#include "util/wide_text.h"

namespace varnock::test {
namespace {

using ToUnixPath = char*(CDECL*)(LPCWSTR);

std::string unix_path(const std::filesystem::path& file) {
  // Through void*: GetProcAddress's FARPROC takes no arguments.
  const auto to_unix = reinterpret_cast<ToUnixPath>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) {
    throw std::runtime_error(
        "the xlsx reader (the build machine's python3-openpyxl) is reached only under Wine");
  }
  char* path = to_unix(file.c_str());
  if (path == nullptr) throw std::runtime_error("no Unix path for the received file");
  std::string out(path);
  HeapFree(GetProcessHeap(), 0, path);
  return out;
}

}  // namespace

nlohmann::json read_xlsx(const std::filesystem::path& file) {
  std::filesystem::path answer = file;
  answer += ".json";
  std::filesystem::remove(answer);
  std::wstring command =
      L"/usr/bin/python3 \"" +
      util::to_wide(std::string(VARNOCK_SOURCE_DIR) + "/tests/support/read_xlsx.py") + L"\" \"" +
      util::to_wide(unix_path(file)) + L"\" \"" + util::to_wide(unix_path(answer)) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\usr\\bin\\python3", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    throw std::runtime_error("cannot start the xlsx reader (Windows error " +
                             std::to_string(GetLastError()) + ")");
  }
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(answer)) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the xlsx reader gave no answer");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream in(answer, std::ios::binary);
  nlohmann::json result = nlohmann::json::parse(in);
  in.close();
  std::filesystem::remove(answer);
  if (result.contains("error")) {
    throw std::runtime_error("the xlsx reader failed: " + result["error"].get<std::string>());
  }
  return result;
}

}  // namespace varnock::test
