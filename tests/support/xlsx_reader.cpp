#include <fstream>
#include <stdexcept>

#include "tests/support/xlsx_reader.h"

namespace varnock::test {

void write_file(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write the received file");
}

}  // namespace varnock::test
