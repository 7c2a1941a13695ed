// Windows closes every handle of a killed process, so what it leaves is a file no one holds.
#include <fstream>

#include "jobs/xlsx/workbook_file.h"
#include "tests/jobs/killed_holder.h"

namespace varnock::jobs::testing {

std::filesystem::path leave_file_of_killed_process(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "xlsx_00000000deadbeef.tmp";
  std::ofstream(path, std::ios::binary) << "PK";
  return path;
}

}  // namespace varnock::jobs::testing
