#include "shell/autostart.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef __unix__
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/autostart_entry.h"
#include "tests/shell/temp_folder.h"

extern char** environ;
#endif

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

TEST(Autostart, CommandLineIsTheQuotedPathOfThisProgram) {
  std::string command = _exe_cmdline_for_startup();
  ASSERT_GE(command.size(), 2u);
  EXPECT_EQ(command.front(), '"');
  EXPECT_EQ(command.back(), '"');
  fs::path program = command.substr(1, command.size() - 2);
  EXPECT_TRUE(program.is_absolute());
  EXPECT_TRUE(fs::equivalent(program, VARNOCK_TEST_PROGRAM));
}

#ifdef __unix__  // on Windows these would change the real Run key

using fixtures::read_file;
using fixtures::TempFolder;
using fixtures::write_file;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class XdgAutostart : public ::testing::Test {
 protected:
  TempFolder folder_;
  ScopedEnv config_home_{"XDG_CONFIG_HOME", (folder_.path() / "config").string()};
  fs::path entry() const { return folder_.path() / "config" / "autostart" / AUTOSTART_ENTRY_NAME; }
};

TEST_F(XdgAutostart, TickingWritesTheEntryWhichReadsAsOnUntilCleared) {
  EXPECT_FALSE(is_startup_enabled());
  EXPECT_NO_THROW(disable_startup());  // nothing there yet: no failure

  enable_startup();                   // the folder is created on the way
  EXPECT_TRUE(is_startup_enabled());  // what the next start's login window reads
  const std::string text = read_file(entry());
  EXPECT_EQ(text, autostart_entry_text(startup_program().string()));
  EXPECT_NE(text.find("\nExec=" + desktop_exec_value(startup_program().string()) + "\n"),
            std::string::npos);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);

  // An entry of an older location is replaced by the current program.
  write_file(entry(), "[Desktop Entry]\nType=Application\nName=Varnock\nExec=/opt/old/varnock\n");
  EXPECT_TRUE(is_startup_enabled());
  enable_startup();
  EXPECT_EQ(read_file(entry()), text);
  EXPECT_EQ(std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()),
            1);  // no temporary file left beside it

  disable_startup();
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_FALSE(is_startup_enabled());
  EXPECT_NO_THROW(disable_startup());
}

TEST_F(XdgAutostart, AFolderThatCannotBeWrittenFailsWithItsPath) {
  // A file where the folder should be: refused even to root, who may write anywhere else.
  fs::create_directories(folder_.path() / "config");
  write_file(folder_.path() / "config" / "autostart", "");
  try {
    enable_startup();
    FAIL() << "enable_startup succeeded";
  } catch (const AutostartError& failure) {
    EXPECT_NE(std::string(failure.what()).find((folder_.path() / "config" / "autostart").string()),
              std::string::npos)
        << failure.what();
  }
  EXPECT_FALSE(is_startup_enabled());
  EXPECT_NO_THROW(disable_startup());

  // An entry that is a folder cannot be removed: that is a failure, not silence.
  fs::remove(folder_.path() / "config" / "autostart");
  fs::create_directories(entry() / "inside");
  EXPECT_THROW(disable_startup(), AutostartError);
}

TEST_F(XdgAutostart, WithoutAnAbsoluteConfigHomeTheEntryGoesUnderHomeDotConfig) {
  for (const std::optional<std::string>& config_home :
       {std::optional<std::string>(), std::optional<std::string>("relative/config")}) {
    ScopedEnv unset("XDG_CONFIG_HOME", config_home);
    ScopedEnv home("HOME", folder_.path().string());
    enable_startup();
    EXPECT_TRUE(
        fs::is_regular_file(folder_.path() / ".config" / "autostart" / AUTOSTART_ENTRY_NAME));
    disable_startup();
    EXPECT_FALSE(fs::exists(folder_.path() / ".config" / "autostart" / AUTOSTART_ENTRY_NAME));
  }
}

TEST(DesktopExecValue, QuotesThePathAsOneArgumentInTheKeyFilesEscapes) {
  struct Case {
    std::string path;
    std::string value;
  };
  const Case cases[] = {
      {"/usr/bin/varnock", R"("/usr/bin/varnock")"},
      {"/opt/My Apps/varnock", R"("/opt/My Apps/varnock")"},
      {"/opt/ไทย/varnock", R"("/opt/ไทย/varnock")"},
      {"/a\"b", R"("/a\\"b")"},
      {"/a$b`c", R"("/a\\$b\\`c")"},
      {"/a\\b", R"("/a\\\\b")"},
      {"/a%u", R"("/a%%u")"},
      {"/a'b;c&d", R"("/a'b;c&d")"},
      {"/a\tb\nc", R"("/a\tb\nc")"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop_exec_value(c.path), c.value) << c.path;

  EXPECT_THROW(desktop_exec_value("/a\x01z"), AutostartError);
  EXPECT_THROW(desktop_exec_value("/a\x7fz"), AutostartError);
  EXPECT_THROW(desktop_exec_value("/a\xffz"), AutostartError);
}

// Runs argv and waits; true when it exited with 0.
bool run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// GLib's launcher reads the entry as a GNOME, Xfce or Cinnamon session does at sign-in.
TEST(DesktopExecValue, TheSessionsLauncherStartsTheProgramAtAnAwkwardPath) {
  TempFolder folder;
  const fs::path marker = folder.path() / "started";
  // "%" is left out: GLib looks for the program before it undoes "%%", so no entry can start a
  // program whose path holds one there.
  for (const std::string name : {"plain", "My Apps", "ไทย", "a\"b", "a$b`c", "a\\b", "a'b;c&d"}) {
    const fs::path program = folder.path() / name / "varnock";
    fs::create_directories(program.parent_path());
    // Renamed into place, so the test never reads half of it.
    write_file(program,
               "#!/bin/sh\nprintf '%s' \"$0\" > \"$VARNOCK_MARKER.new\" && "
               "mv \"$VARNOCK_MARKER.new\" \"$VARNOCK_MARKER\"\n");
    fs::permissions(program, fs::perms::owner_all);
    const fs::path desktop = folder.path() / "entry.desktop";
    write_file(desktop, autostart_entry_text(program.string()));
    fs::remove(marker);

    ScopedEnv marker_env("VARNOCK_MARKER", marker.string());
    ASSERT_TRUE(run({"gio", "launch", desktop.string()})) << name;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(read_file(marker), program.string()) << name;
  }
}

#endif

}  // namespace
}  // namespace varnock::shell
