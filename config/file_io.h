// The few file operations the configuration file needs, for POSIX and Windows. Every failure comes
// back as a value; nothing here throws.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace varnock::config::file_io {

struct IoError {
  std::error_code code;
  std::string description;  // the system's message and the path concerned
};

// Permission denied, or (Windows) the file is in use by another program.
bool is_access_refused(const std::error_code& code);

// A refusal that may clear by waiting a moment: on Windows a file that another program holds
// (sharing or lock violation, and access denied, which is how Windows reports a file being
// replaced or deleted); never on POSIX systems, whose refusals come from permissions.
bool is_busy(const std::error_code& code);

// The path as the platform writes it, in UTF-8.
std::string path_text(const std::filesystem::path& path);

// Reads the whole of `path`. Anything but a regular file is refused without reading (a FIFO would
// block the caller, a device might never end), and so is a file larger than `max_bytes`.
std::optional<IoError> read_regular_file(const std::filesystem::path& path,
                                         std::uintmax_t max_bytes, std::string& out);

// Creates a new file "cfg_<random>.json" in `dir` exclusively (never an existing one; mode 0600 on
// POSIX), writes `bytes`, flushes them to the disk and closes it. `created` names the file as soon
// as it exists, also when writing then fails, so the caller can remove it.
std::optional<IoError> write_new_temp_file(const std::filesystem::path& dir, std::string_view bytes,
                                           std::filesystem::path& created);

// Removes the regular files "cfg_*.json" in `dir` last written longer than `min_age` ago: the
// temporary files of saves that a crash or a kill cut short. Younger ones may belong to a save
// under way in another instance and stay. Failures are ignored.
void remove_stale_temp_files(const std::filesystem::path& dir, std::chrono::seconds min_age);

// Gives `from` the name `to` in one atomic step, replacing a file of that name.
std::optional<IoError> replace_file(const std::filesystem::path& from,
                                    const std::filesystem::path& to);

// Opens `path` for writing, creating it (mode 0600 on POSIX) or emptying it, and writes `bytes`.
std::optional<IoError> write_in_place(const std::filesystem::path& path, std::string_view bytes);

void remove_quietly(const std::filesystem::path& path);

// Windows: attributes exactly "normal" (128). Everywhere: writable for its owner. Only when the
// file exists; failures are ignored.
void clear_attributes(const std::filesystem::path& path);

// Windows: attributes exactly "hidden" (2), when the file exists; failures are ignored. Nothing
// on other systems.
void set_hidden(const std::filesystem::path& path);

}  // namespace varnock::config::file_io
