// POSIX: the reader runs as a child whose output comes through a pipe.
#include "tests/support/xlsx_reader.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace varnock::test {
namespace {

// Quoted for the shell: the file names the tests use hold no quote.
std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

}  // namespace

nlohmann::json read_xlsx(const std::filesystem::path& file) {
  const std::string command =
      "/usr/bin/python3 " +
      quoted(std::string(VARNOCK_SOURCE_DIR) + "/tests/support/read_xlsx.py") + " " +
      quoted(file.string()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot start the xlsx reader");
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0) throw std::runtime_error("the xlsx reader failed: " + out);
  return nlohmann::json::parse(out);
}

}  // namespace varnock::test
