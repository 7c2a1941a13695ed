// The temporary file a run's workbook is written to and sent from, in the application folder.
// Its owner removes it on every path; one left behind by a killed program is removed by the next
// start (remove_stale_workbook_files), which leaves alone any file a live run still holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "config/file_io.h"

namespace varnock::jobs {

// "xlsx_<random>.tmp".
inline constexpr std::string_view WORKBOOK_FILE_PREFIX = "xlsx_";
inline constexpr std::string_view WORKBOOK_FILE_SUFFIX = ".tmp";

class WorkbookFile {
 public:
  // Creates a new file of that name in `folder` (never an existing one). On POSIX it is held
  // from here on; on Windows the writer needs it alone, so it is held from open_for_reading().
  // Throws std::runtime_error naming the folder and the system's reason.
  explicit WorkbookFile(const std::filesystem::path& folder);
  ~WorkbookFile();
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as UTF-8, for libraries that take a char path.
  std::string utf8_path() const;

  // After the workbook is written: holds the file for reading and returns its size. Throws
  // std::runtime_error.
  std::uint64_t open_for_reading();
  // Up to `n` bytes from `offset`; 0 only past the end. Throws std::runtime_error.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) const;

  // The platform's handle (a descriptor, a Windows HANDLE), -1 when none is held.
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle NO_HANDLE = -1;

 private:
  std::filesystem::path path_;
  bool created_ = false;
  NativeHandle handle_ = NO_HANDLE;
};

// A run's own scratch file in the same folder and of the same name form, read and written only
// through this object, that goes with it on every path, a killed program's included: on POSIX the
// name is removed at once (the descriptor keeps the data), on Windows the system deletes the file
// when its handle closes.
class ScratchFile {
 public:
  // Throws std::runtime_error naming the folder and the system's reason.
  explicit ScratchFile(const std::filesystem::path& folder);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Adds `n` bytes at the end. Throws std::runtime_error (a full disk).
  void append(const char* data, std::size_t n);
  // Up to `n` bytes from `offset`; 0 only past the end. Throws std::runtime_error.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) const;
  std::uint64_t size() const { return size_; }

 private:
  std::filesystem::path path_;  // for failure texts only
  WorkbookFile::NativeHandle handle_ = WorkbookFile::NO_HANDLE;
  std::uint64_t size_ = 0;
};

// Removes every workbook file in `folder` that no live run holds. Never throws.
void remove_stale_workbook_files(const std::filesystem::path& folder) noexcept;

// Platform parts (workbook_file_posix.cpp, workbook_file_win.cpp).
namespace workbook_file_detail {
// A path as UTF-8 text, on every platform.
using config::file_io::path_text;
// Creates `path` exclusively and gives the handle that holds it (NO_HANDLE where it is not held
// yet); nothing when the file exists already. Throws std::runtime_error otherwise.
std::optional<WorkbookFile::NativeHandle> create_exclusive(const std::filesystem::path& path);
// Holds the file for reading (when not held yet) and gives its size. Throws std::runtime_error.
std::uint64_t open_for_reading(WorkbookFile::NativeHandle& handle,
                               const std::filesystem::path& path);
std::size_t read_at(WorkbookFile::NativeHandle handle, std::uint64_t offset, char* buffer,
                    std::size_t n);
// Creates a scratch file exclusively, held for reading and writing, that the system removes when
// the handle closes; nothing when the name exists already. Throws std::runtime_error otherwise.
std::optional<WorkbookFile::NativeHandle> create_scratch(const std::filesystem::path& path);
// Writes all `n` bytes at `offset`. Throws std::runtime_error naming `path`.
void write_at(WorkbookFile::NativeHandle handle, std::uint64_t offset, const char* data,
              std::size_t n, const std::filesystem::path& path);
void close_handle(WorkbookFile::NativeHandle handle) noexcept;
// Lets go of the file and removes it.
void release_and_remove(WorkbookFile::NativeHandle handle,
                        const std::filesystem::path& path) noexcept;
// Removes the file unless a live run holds it.
void remove_if_unused(const std::filesystem::path& path) noexcept;
}  // namespace workbook_file_detail

}  // namespace varnock::jobs
