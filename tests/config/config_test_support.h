// Helpers of the configuration store tests: scratch folders, files and what the file system says
// of them. Work done in forked children (POSIX) is in posix_child.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/document.h"
#include "tests/support/test_env.h"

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
  explicit ScopedAppData(const std::filesystem::path& value) : env_("APPDATA", value.string()) {}

 private:
  test::ScopedEnv env_;
};

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

// Which file a path names: a file replaced by a rename has another identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity file_identity(const std::filesystem::path& path);

// The permission bits of a file on POSIX systems; nothing on Windows, which has none.
std::optional<unsigned> posix_mode(const std::filesystem::path& path);

// `text` with the platform's line breaks (CR LF on Windows), as the configuration file has them.
std::string platform_lines(const std::string& text);

// Names of the "cfg_" temporary files left in a folder.
std::vector<std::string> temp_files_in(const std::filesystem::path& dir);

// The text a save writes for a plain, normalised document.
std::string file_text_of(const Json& plain);

// What the file holds, unsealed.
Json read_document(const std::filesystem::path& path);

// A scratch application folder under APPDATA, with the paths of config.json and config.bak.
class ConfigFileTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  ScopedAppData appdata_{scratch_.path()};
  std::filesystem::path dir_ = scratch_.path() / "Varnock";
  std::filesystem::path path_ = dir_ / "config.json";
  std::filesystem::path bak_ = dir_ / "config.bak";

  void SetUp() override { std::filesystem::create_directories(dir_); }
};

// A SaveResult through a pipe.
std::string encode_result(const SaveResult& result);
SaveResult decode_result(const std::string& text);

// A document with `jobs` job records and `users` user entries, with Thai text and secrets.
Document sample_document(int jobs, int users);

}  // namespace varnock::config::testing
