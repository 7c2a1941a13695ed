// The configuration file where a process of its own is needed (a forked child): the path fixed
// at its first use, and a FIFO in the file's place (POSIX only).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/config_file.h"
#include "config/defaults.h"
#include "config/paths.h"
#include "config_test_support.h"
#include "posix_child.h"

namespace varnock::config {
namespace {

namespace fs = std::filesystem;
using ConfigFile = testing::ConfigFileTest;
using testing::file_text_of;
using testing::read_bytes;
using testing::read_document;
using testing::stat_of;

TEST_F(ConfigFile, TheApplicationFolderAndConfigPathComeFromAppData) {
  // CONFIG_PATH is fixed at its first call, so the process-wide calls run in a child of their own.
  fs::remove_all(dir_);
  const auto out = testing::run_in_child([&](int fd) {
    std::string report;
    report += CONFIG_PATH() == path_ ? "path " : "PATH=" + CONFIG_PATH().string() + " ";
    report += fs::is_directory(dir_) ? "dir " : "NODIR ";
    Document doc = load_config();
    report += fs::exists(path_) ? "written " : "NOTWRITTEN ";
    doc.root()["x"] = "y";
    report += save_config(doc).ok ? "saved " : "NOTSAVED ";
    ::setenv("APPDATA", "/nonexistent-elsewhere", 1);
    report += CONFIG_PATH() == path_ ? "fixed" : "MOVED";
    if (write(fd, report.data(), report.size()) < 0) _exit(1);
  });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "path dir written saved fixed");
  EXPECT_EQ(read_document(path_)["x"], "y");
}

TEST_F(ConfigFile, AConfigJsonThatIsAFifoIsDamagedAndDoesNotBlock) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  const auto out = testing::run_in_child([&](int fd) {
    alarm(20);  // a blocked open ends the child, and the test fails instead of hanging
    Document doc = load_config_from(path_);
    const std::string user = doc.root()["users"][0]["username"].get<std::string>();
    if (write(fd, user.data(), user.size()) < 0) _exit(1);
  });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "tg");
  EXPECT_TRUE(S_ISFIFO(stat_of(bak_).st_mode));
  EXPECT_EQ(read_bytes(path_), file_text_of(DEFAULT_CFG()));
}

}  // namespace
}  // namespace varnock::config
