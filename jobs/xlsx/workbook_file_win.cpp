// Windows: the writer (minizip) opens the file for itself alone, so the name is only reserved at
// creation. While it writes, and while the file is held for reading afterwards without
// FILE_SHARE_DELETE, no start-up can remove it; a killed process's handles close with it.
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "jobs/xlsx/workbook_file.h"

namespace varnock::jobs::workbook_file_detail {
namespace {

std::runtime_error system_failure(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error(what + " " + path_text(path) + " (Windows error " +
                            std::to_string(GetLastError()) + ")");
}

HANDLE handle_of(WorkbookFile::NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// Reads and writes name their offset, so the file has no position to keep.
OVERLAPPED overlapped_at(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

std::optional<WorkbookFile::NativeHandle> create_exclusive(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS) return std::nullopt;
    throw system_failure("cannot create the temporary file", path);
  }
  CloseHandle(file);
  return WorkbookFile::NO_HANDLE;
}

std::uint64_t open_for_reading(WorkbookFile::NativeHandle& handle,
                               const std::filesystem::path& path) {
  if (handle == WorkbookFile::NO_HANDLE) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw system_failure("cannot open", path);
    handle = reinterpret_cast<WorkbookFile::NativeHandle>(file);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_of(handle), &size)) {
    throw system_failure("cannot read the size of", path);
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t read_at(WorkbookFile::NativeHandle handle, std::uint64_t offset, char* buffer,
                    std::size_t n) {
  OVERLAPPED at = overlapped_at(offset);
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
  if (!ReadFile(handle_of(handle), buffer, want, &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    throw std::runtime_error("cannot read the workbook file (Windows error " +
                             std::to_string(GetLastError()) + ")");
  }
  return got;
}

std::optional<WorkbookFile::NativeHandle> create_scratch(const std::filesystem::path& path) {
  // Shared with nobody; deleted by the system when the handle closes, a killed program's too.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS) return std::nullopt;
    throw system_failure("cannot create the scratch file", path);
  }
  return reinterpret_cast<WorkbookFile::NativeHandle>(file);
}

void write_at(WorkbookFile::NativeHandle handle, std::uint64_t offset, const char* data,
              std::size_t n, const std::filesystem::path& path) {
  while (n > 0) {
    OVERLAPPED at = overlapped_at(offset);
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (!WriteFile(handle_of(handle), data, want, &put, &at)) {
      throw system_failure("cannot write the scratch file", path);
    }
    data += put;
    offset += put;
    n -= put;
  }
}

void close_handle(WorkbookFile::NativeHandle handle) noexcept {
  if (handle != WorkbookFile::NO_HANDLE) CloseHandle(handle_of(handle));
}

void release_and_remove(WorkbookFile::NativeHandle handle,
                        const std::filesystem::path& path) noexcept {
  // A file cannot be removed while a handle without FILE_SHARE_DELETE holds it.
  if (handle != WorkbookFile::NO_HANDLE) CloseHandle(handle_of(handle));
  DeleteFileW(path.c_str());
}

void remove_if_unused(const std::filesystem::path& path) noexcept {
  // Refused (sharing violation) while a run writes or holds it.
  DeleteFileW(path.c_str());
}

}  // namespace varnock::jobs::workbook_file_detail
