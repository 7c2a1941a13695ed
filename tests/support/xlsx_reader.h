// Opens an .xlsx file with a real reader: Debian's python3-openpyxl, through
// tests/support/read_xlsx.py, whose JSON (sheets, cells with their types and formats) comes back.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace varnock::test {

// Throws std::runtime_error when the reader cannot run or cannot open the file.
nlohmann::json read_xlsx(const std::filesystem::path& file);

// Writes `bytes` to `file` (binary), for handing a received document to read_xlsx.
void write_file(const std::filesystem::path& file, const std::string& bytes);

}  // namespace varnock::test
