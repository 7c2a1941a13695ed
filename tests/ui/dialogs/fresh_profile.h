// Each test process gets a user profile of its own: APPDATA names a new empty folder before
// anything fixes the configuration path, which stays for the life of the process.
#pragma once

#include <filesystem>

namespace varnock::test {

// The folder APPDATA names in this process.
const std::filesystem::path& fresh_appdata();

}  // namespace varnock::test
