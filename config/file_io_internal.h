// Helpers shared by the platform files of file_io.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "config/file_io.h"

namespace varnock::config::file_io::internal {

// Tries at new random names before exclusive creation gives up.
inline constexpr int NAME_ATTEMPTS = 100;

IoError make_error(std::error_code code, const std::filesystem::path& path);
IoError not_regular_error(const std::filesystem::path& path);
IoError too_large_error(const std::filesystem::path& path, std::uintmax_t max_bytes);

// "cfg_" followed by a random part and ".json".
std::string temp_file_name();
bool is_temp_file_name(std::string_view name);

}  // namespace varnock::config::file_io::internal
