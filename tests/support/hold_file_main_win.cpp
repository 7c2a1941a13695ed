// Another program holding a file, as antivirus, backup and indexing tools do on Windows: opens
// the file for reading with read sharing only (so nobody may replace, write or delete it), sets
// the named event to say it holds the file, and keeps it for the given milliseconds.
//   hold_file.exe PATH MILLISECONDS EVENT-NAME
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  if (HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3])) {
    SetEvent(held);
    CloseHandle(held);
  }
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  CloseHandle(file);
  return 0;
}
