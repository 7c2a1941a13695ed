// The Windows side of the shell and the configuration file, checked where it runs (under Wine in
// this project's suite): the Run key as the registry tool reads it, the shell identity, the file
// attributes and atomic replacement of config.json, and an APPDATA folder under a Thai user name.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "config/config_file.h"
#include "config/install_settings.h"
#include "config/paths.h"
#include "shell/app_user_model_id.h"
#include "shell/autostart.h"
#include "shell/file_logger.h"
#include "shell/log_clock.h"
#include "tests/shell/temp_folder.h"
#include "tests/support/file_holder_win.h"
#include "tests/support/test_env.h"
#include "tests/support/under_wine.h"
#include "util/wide_text.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

// The Thai profile folder is fixed before anything reads the configuration path.
// A fresh folder of its own, removed at exit: Wine hands out the same few process ids run after
// run and its temporary folder outlives a run, so a folder named after the process could hold an
// earlier program's config.json.
const fs::path& thai_appdata() {
  static const fixtures::TempFolder profile;
  static const fs::path dir = [] {
    const fs::path& root = profile.path();
    const fs::path appdata =
        root / fs::path(u8"Users") / fs::path(u8"สมชาย") / "AppData" / "Roaming";
    fs::create_directories(appdata);
    test::set_env("APPDATA", util::from_wide(appdata.wstring()));
    return appdata;
  }();
  return dir;
}

// Runs a command line through the command interpreter; its output and exit code.
struct CommandResult {
  std::string output;
  int exit_code = -1;
};

CommandResult run(const std::wstring& command) {
  struct Close {
    void operator()(FILE* f) const { _pclose(f); }
  };
  CommandResult result;
  FILE* pipe = _wpopen(command.c_str(), L"r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), got);
  result.exit_code = _pclose(pipe);
  return result;
}

CommandResult query_run_value() {
  return run(
      L"reg query \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v "
      L"Varnock_AutoStart 2>&1");
}

TEST(WindowsShell, AutostartWritesTheRunValueThatTheRegistryToolReadsBack) {
  enable_startup();
  EXPECT_TRUE(is_startup_enabled());
  const CommandResult enabled = query_run_value();
  EXPECT_EQ(enabled.exit_code, 0) << enabled.output;
  EXPECT_NE(enabled.output.find("Varnock_AutoStart"), std::string::npos) << enabled.output;
  EXPECT_NE(enabled.output.find("REG_SZ"), std::string::npos) << enabled.output;
  EXPECT_NE(enabled.output.find(_exe_cmdline_for_startup()), std::string::npos) << enabled.output;

  disable_startup();
  EXPECT_FALSE(is_startup_enabled());
  EXPECT_NE(query_run_value().exit_code, 0);
  disable_startup();  // a missing value is no failure
}

TEST(WindowsShell, TheProcessCarriesTheApplicationIdentifier) {
  set_app_user_model_id();
  if (test::running_under_wine() && app_user_model_id().empty())
    GTEST_SKIP() << "Wine 8 accepts the identifier but does not keep it for reading back";
  EXPECT_EQ(app_user_model_id(), std::string(config::app_id()));
}

// The attributes as Windows keeps them. Wine reports "archive" on every file it cannot keep
// attributes for, so that bit says nothing there.
DWORD attributes_of(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return test::running_under_wine() ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE)
                                    : attributes;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(WindowsShell, ConfigLivesUnderAThaiUserNameHiddenWithWindowsLineBreaks) {
  const fs::path& appdata = thai_appdata();
  EXPECT_EQ(config::CONFIG_PATH(), appdata / "Varnock" / "config.json");

  config::Document cfg = config::load_config();  // a first start writes the default document
  ASSERT_TRUE(fs::exists(config::CONFIG_PATH()));
  EXPECT_EQ(attributes_of(config::CONFIG_PATH()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  const std::string text = bytes_of(config::CONFIG_PATH());
  EXPECT_EQ(text.rfind("{\r\n  \"", 0), 0u);
  std::size_t line_breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++line_breaks;
    EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare line feed at " << i;
  }
  EXPECT_GT(line_breaks, 5u);

  // A hidden file is replaced in one step by the next save and hidden again; no temporary stays.
  cfg.root()["telegram"]["chat_id"] = "-100123";
  const config::SaveResult saved = config::save_config(cfg);
  EXPECT_TRUE(saved.ok) << saved.message;
  EXPECT_EQ(attributes_of(config::CONFIG_PATH()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_NE(bytes_of(config::CONFIG_PATH()).find("telegram"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(config::get_config_dir()))
    EXPECT_NE(entry.path().filename().string().rfind("cfg_", 0), 0u) << entry.path();
  EXPECT_EQ(config::load_config().root()["telegram"]["chat_id"], "-100123");
}

TEST(WindowsShell, AFileHeldOpenByAnotherProgramIsNotReplacedAndTheSaveFallsBack) {
  thai_appdata();
  config::Document cfg = config::load_config();
  const std::string before = bytes_of(config::CONFIG_PATH());
  {
    // Another program holds config.json open and lets nobody replace or delete it.
    std::unique_ptr<void, decltype(&CloseHandle)> holder(
        CreateFileW(config::CONFIG_PATH().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        &CloseHandle);
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    cfg.root()["telegram"]["chat_id"] = "-100999";
    const config::SaveResult saved = config::save_config(cfg);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.message.find("ใช้ไฟล์สำรอง"), std::string::npos) << saved.message;
  }
  EXPECT_EQ(bytes_of(config::CONFIG_PATH()), before);
  const fs::path fallback = config::fallback_config_path();
  ASSERT_TRUE(fs::exists(fallback));
  EXPECT_NE(bytes_of(fallback).find("telegram"), std::string::npos);
  EXPECT_EQ(attributes_of(fallback), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  for (const auto& entry : fs::directory_iterator(config::get_config_dir()))
    EXPECT_NE(entry.path().filename().string().rfind("cfg_", 0), 0u) << entry.path();
}

TEST(WindowsShell, AFileHeldForAMomentIsWaitedForInsteadOfFallingBack) {
  thai_appdata();
  config::Document cfg = config::load_config();
  std::error_code ignored;
  fs::remove_all(config::fallback_config_path().parent_path(), ignored);
  {
    // An antivirus scan of the file just written: 300 ms.
    test::FileHolder holder(config::CONFIG_PATH(), std::chrono::milliseconds(300));
    cfg.root()["telegram"]["chat_id"] = "-100300";
    const config::SaveResult saved = config::save_config(cfg);
    EXPECT_TRUE(saved.ok) << saved.message;
    EXPECT_TRUE(holder.released());
  }
  EXPECT_FALSE(cfg.file_notes().behind_file);
  EXPECT_FALSE(fs::exists(config::fallback_config_path()));
  EXPECT_EQ(config::load_config().root()["telegram"]["chat_id"], "-100300");

  // The loader's write-back waits the same way.
  {
    std::ofstream out(config::CONFIG_PATH(), std::ios::binary | std::ios::trunc);
    out << R"({"telegram": {"unit": "", "bot_token": "", "chat_id": "", "chart_id": "-100301"}})";
  }
  {
    test::FileHolder holder(config::CONFIG_PATH(), std::chrono::milliseconds(300));
    const config::Document loaded = config::load_config();
    EXPECT_FALSE(loaded.file_notes().behind_file);
  }
  EXPECT_FALSE(fs::exists(config::fallback_config_path()));
  EXPECT_NE(bytes_of(config::CONFIG_PATH()).find("-100301"), std::string::npos);
}

TEST(WindowsShell, AFileHeldLongFallsBackAndTheDocumentStaysBehindUntilWritten) {
  thai_appdata();
  config::Document cfg = config::load_config();
  std::error_code ignored;
  fs::remove_all(config::fallback_config_path().parent_path(), ignored);
  {
    test::FileHolder holder(config::CONFIG_PATH(), std::chrono::milliseconds(2500));
    cfg.root()["telegram"]["chat_id"] = "-100302";
    const config::SaveResult saved = config::save_config(cfg);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.message.find("ใช้ไฟล์สำรอง"), std::string::npos) << saved.message;
    EXPECT_EQ(cfg.file_notes().behind_file, config::CONFIG_PATH());
  }
  // Free again: the retry that the main window makes every few seconds now writes it.
  const config::SaveResult again =
      config::_safe_write_json(config::CONFIG_PATH(), cfg, config::BusyFile::give_up);
  EXPECT_TRUE(again.ok) << again.message;
  EXPECT_FALSE(cfg.file_notes().behind_file);
  EXPECT_EQ(config::load_config().root()["telegram"]["chat_id"], "-100302");
}

TEST(WindowsShell, TheLogFileHeldForAMomentIsWaitedFor) {
  const fs::path folder = thai_appdata() / "log-held";
  fs::create_directories(folder);
  { std::ofstream(folder / "app.log", std::ios::binary) << "earlier\r\n"; }
  FileLogger logger(folder, system_log_clock());
  {
    test::FileHolder holder(folder / "app.log", std::chrono::milliseconds(300));
    logger.open();
  }
  EXPECT_TRUE(logger.log(LogLevel::info, "บันทึกหลังไฟล์ว่าง"));
  EXPECT_TRUE(logger.flush());
  EXPECT_NE(bytes_of(folder / "app.log").find("บันทึกหลังไฟล์ว่าง"), std::string::npos);
}

}  // namespace
}  // namespace varnock::shell
