// Where the configuration file and its companions lie: the per-user application folder.
#pragma once

#include <filesystem>

namespace varnock::config {

inline constexpr const char* APP_DIR_NAME = "Varnock";

// The folder named by the environment variable APPDATA when it is set and not empty, else the
// user's home folder.
std::filesystem::path _appdata_dir();

// The application folder (APPDATA or home, then "Varnock"). Every call creates it with any missing
// parent; a failure to create it is ignored and the path is returned all the same.
std::filesystem::path get_config_dir();

// The application folder followed by "config.json", computed afresh.
std::filesystem::path get_config_path();

// get_config_path() as it was at the first call; start-up calls this before anything else, so a
// later change of APPDATA does not move config.json.
const std::filesystem::path& CONFIG_PATH();

}  // namespace varnock::config
