/*
 * Identifies files by device and inode number through stat, which follows symbolic links, and
 * throws when the path can't be examined.
 */
#include <sys/stat.h>

#include <stdexcept>

#include "config_test_support.h"

namespace varnock::config::testing {

namespace {
struct stat status_of(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path.string());
  return st;
}
}  // namespace

FileIdentity file_identity(const std::filesystem::path& path) {
  const struct stat st = status_of(path);
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<unsigned> posix_mode(const std::filesystem::path& path) {
  // The mask removes the file type bits: 0100644 becomes 0644, while set-id and sticky bits stay.
  return static_cast<unsigned>(status_of(path).st_mode & 07777);
}

std::string platform_lines(const std::string& text) {
  return text;
}

}  // namespace varnock::config::testing
