// A workbook file as a killed program leaves it: created and held by a process that then died
// without a chance to remove it.
#pragma once

#include <filesystem>

namespace varnock::jobs::testing {

// Returns the file's path; it still exists.
std::filesystem::path leave_file_of_killed_process(const std::filesystem::path& folder);

}  // namespace varnock::jobs::testing
