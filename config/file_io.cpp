#include "config/file_io.h"

#include <random>

#include "config/file_io_internal.h"

namespace varnock::config::file_io {

namespace fs = std::filesystem;

namespace internal {

namespace {

constexpr std::string_view TEMP_PREFIX = "cfg_";
constexpr std::string_view TEMP_SUFFIX = ".json";

std::string random_part() {
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::string part(8, '\0');
  for (char& c : part) c = alphabet[pick(engine)];
  return part;
}

}  // namespace

IoError make_error(std::error_code code, const fs::path& path) {
  std::string message = code.message();
  // Windows system messages end in a full stop and a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return IoError{code, message + ": " + path_text(path)};
}

IoError not_regular_error(const fs::path& path) {
  return IoError{std::make_error_code(std::errc::invalid_argument),
                 "not a regular file: " + path_text(path)};
}

IoError too_large_error(const fs::path& path, std::uintmax_t max_bytes) {
  return IoError{std::make_error_code(std::errc::file_too_large),
                 "larger than " + std::to_string(max_bytes) + " bytes: " + path_text(path)};
}

std::string temp_file_name() {
  return std::string(TEMP_PREFIX) + random_part() + std::string(TEMP_SUFFIX);
}

bool is_temp_file_name(std::string_view name) {
  return name.size() > TEMP_PREFIX.size() + TEMP_SUFFIX.size() && name.starts_with(TEMP_PREFIX) &&
         name.ends_with(TEMP_SUFFIX);
}

}  // namespace internal

std::string path_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void remove_stale_temp_files(const fs::path& dir, std::chrono::seconds min_age) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::u8string name = it->path().filename().u8string();
    if (!internal::is_temp_file_name(
            std::string_view(reinterpret_cast<const char*>(name.data()), name.size())))
      continue;
    std::error_code step;
    if (!it->is_regular_file(step) || it->is_symlink(step)) continue;
    const auto written = it->last_write_time(step);
    if (step || now - written < min_age) continue;
    fs::remove(it->path(), step);
  }
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace varnock::config::file_io
