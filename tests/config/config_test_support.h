// Helpers of the configuration store tests: scratch folders, files, and work done in a forked
// child (an unprivileged user, resource limits, a kill in the middle of a save).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/document.h"

namespace varnock::config::testing {

// A fresh folder under the system's temporary folder, readable and traversable by everyone (so an
// unprivileged child can reach what a test places inside), removed with its content at the end.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets APPDATA for the lifetime of the object and restores the former value afterwards.
class ScopedAppData {
 public:
  explicit ScopedAppData(const std::filesystem::path& value);
  ScopedAppData(const ScopedAppData&) = delete;
  ScopedAppData& operator=(const ScopedAppData&) = delete;
  ~ScopedAppData();

 private:
  std::optional<std::string> old_;
};

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);
struct stat stat_of(const std::filesystem::path& path);

// Names of the "cfg_" temporary files left in a folder.
std::vector<std::string> temp_files_in(const std::filesystem::path& dir);

// Runs `work` in a forked child and returns what it wrote to its pipe, or nullopt when the child
// did not end normally. `work` writes to the file descriptor it is given.
std::optional<std::string> run_in_child(const std::function<void(int fd)>& work);

// Runs `work` in a forked child that first gives up root for the user "nobody" (when the tests run
// as root; an unprivileged runner is already subject to file modes). Returns the child's text;
// a failure to drop privileges is reported as "DROP-FAILED: ...", never skipped.
std::optional<std::string> run_unprivileged(const std::function<std::string()>& work);

// The uid and gid that run_unprivileged runs as.
uid_t unprivileged_uid();
gid_t unprivileged_gid();

// A SaveResult through a pipe.
std::string encode_result(const SaveResult& result);
SaveResult decode_result(const std::string& text);

// A document with `jobs` job records and `users` user entries, with Thai text and secrets.
Document sample_document(int jobs, int users);

}  // namespace varnock::config::testing
