// A file held by another program for a while (tests on Windows): hold_file.exe, started and
// waited for until it holds the file.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace varnock::test {

class FileHolder {
 public:
  // Returns once the helper holds `path`; fails the test (an exception) when it cannot.
  FileHolder(const std::filesystem::path& path, std::chrono::milliseconds how_long);
  // Waits for the helper to let go.
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  // True once the helper has let the file go.
  bool released() const;

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};

}  // namespace varnock::test
