// Refused access, write errors and a kill in the middle of a save, each produced for real: the
// tests run as root, whom file modes do not stop, so the saving happens in a forked child that has
// given up root for the user "nobody" (or has a file size limit, or is killed).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "config/config_file.h"
#include "config/defaults.h"
#include "config/json_text.h"
#include "config/sealing.h"
#include "config_test_support.h"
#include "posix_child.h"

namespace varnock::config {
namespace {

namespace fs = std::filesystem;
using testing::decode_result;
using testing::encode_result;
using testing::read_bytes;
using testing::stat_of;
using testing::temp_files_in;
using testing::write_bytes;

class RefusedAccess : public ::testing::Test {
 protected:
  testing::ScratchDir scratch_;
  testing::ScopedAppData appdata_{scratch_.path()};
  fs::path dir_ = scratch_.path() / "Varnock";
  fs::path path_ = dir_ / "config.json";
  fs::path alt_ = dir_ / "data" / "config.json";
  std::string old_text_ = "{\"old\": true}";

  void SetUp() override {
    fs::create_directories(dir_);
    write_bytes(path_, old_text_);
  }

  // Saves `doc` as the unprivileged user and returns the result.
  SaveResult save_unprivileged(Document doc) {
    const auto out =
        testing::run_unprivileged([&] { return encode_result(_safe_write_json(path_, doc)); });
    if (!out) return SaveResult{false, "CHILD FAILED"};
    if (out->starts_with("DROP-FAILED")) ADD_FAILURE() << *out;
    return decode_result(*out);
  }

  void chown_to_unprivileged(const fs::path& path) {
    ASSERT_EQ(chown(path.c_str(), testing::unprivileged_uid(), testing::unprivileged_gid()), 0);
  }

  static std::string file_text_of_sample() {
    Document doc = testing::sample_document(2, 2);
    _ensure_cfg_shape(doc);
    return dump_config_text(_encrypt_cfg_for_disk(doc.to_json()));
  }

  std::string expected_fallback_message() const {
    return "เขียนไฟล์หลักไม่ได้: " + path_.string() + " → ใช้ไฟล์สำรอง: " + alt_.string();
  }
};

TEST_F(RefusedAccess, AFolderThatRefusesTheTemporaryFileFallsBack) {
  fs::create_directories(alt_.parent_path());
  chown_to_unprivileged(alt_.parent_path());
  fs::permissions(dir_, fs::perms(0555));  // no cfg_ file can be created in it
  Document doc = testing::sample_document(2, 2);

  const SaveResult result = save_unprivileged(doc);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, expected_fallback_message());
  EXPECT_EQ(read_bytes(path_), old_text_);
  EXPECT_TRUE(temp_files_in(dir_).empty());
  _ensure_cfg_shape(doc);
  EXPECT_EQ(read_bytes(alt_), dump_config_text(_encrypt_cfg_for_disk(doc.to_json())));
  EXPECT_EQ(stat_of(alt_).st_mode & 07777, 0600u);
}

TEST_F(RefusedAccess, ARefusedReplacementRemovesTheTemporaryFileAndFallsBack) {
  // In a sticky folder anyone may create files, but only the owner of a file (or of the folder)
  // may replace it: root owns both here, and the child saves as nobody.
  if (geteuid() != 0) GTEST_SKIP() << "a refused replacement needs a runner that is root";
  fs::permissions(dir_, fs::perms(01777));
  const SaveResult result = save_unprivileged(testing::sample_document(1, 1));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, expected_fallback_message());
  EXPECT_EQ(read_bytes(path_), old_text_);
  EXPECT_TRUE(temp_files_in(dir_).empty());
  EXPECT_TRUE(fs::exists(alt_));
  EXPECT_EQ(stat_of(alt_).st_uid, testing::unprivileged_uid());
}

TEST_F(RefusedAccess, AFallbackThatIsRefusedTooIsReported) {
  fs::permissions(dir_, fs::perms(0555));  // neither cfg_ files nor the data folder can be made
  const SaveResult result = save_unprivileged(testing::sample_document(1, 1));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("บันทึกไม่สำเร็จ: ")) << result.message;
  EXPECT_NE(result.message.find("Permission denied"), std::string::npos) << result.message;
  EXPECT_EQ(read_bytes(path_), old_text_);
  EXPECT_TRUE(temp_files_in(dir_).empty());
  EXPECT_FALSE(fs::exists(alt_.parent_path()));
}

TEST_F(RefusedAccess, ARefusalIsNotWaitedForSinceOnPosixItComesFromPermissions) {
  // Permissions that are mended a little later: waiting would have written config.json, but no
  // POSIX refusal clears by itself, so the save falls back at once.
  fs::create_directories(alt_.parent_path());
  chown_to_unprivileged(alt_.parent_path());
  fs::permissions(dir_, fs::perms(0555));
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    fs::permissions(dir_, fs::perms(0777));
  });
  const SaveResult result = save_unprivileged(testing::sample_document(1, 1));
  release.join();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, expected_fallback_message());
  EXPECT_EQ(read_bytes(path_), old_text_);
}

TEST_F(RefusedAccess, AfterAFallbackTheDocumentIsMarkedBehindUntilASaveReachesTheFile) {
  fs::create_directories(alt_.parent_path());
  chown_to_unprivileged(alt_.parent_path());
  fs::permissions(dir_, fs::perms(0555));
  // Held well past the save's patience, then free again.
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    fs::permissions(dir_, fs::perms(0777));
  });
  const auto out = testing::run_unprivileged([&] {
    Document doc = testing::sample_document(1, 1);
    const SaveResult first = _safe_write_json(path_, doc);
    const bool behind_after_fallback = doc.file_notes().behind_file == path_;
    // Not waiting for a busy file: refused at once while it is still held.
    const auto started = std::chrono::steady_clock::now();
    const bool quick_refusal =
        !_safe_write_json(path_, doc, BusyFile::give_up).ok &&
        std::chrono::steady_clock::now() - started < std::chrono::milliseconds(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const SaveResult again = _safe_write_json(path_, doc, BusyFile::give_up);
    return std::string(first.ok ? "ok" : "fell-back") + (behind_after_fallback ? " behind" : "") +
           (quick_refusal ? " quick" : "") + (again.ok ? " saved" : " failed") +
           (doc.file_notes().behind_file ? " still-behind" : "");
  });
  release.join();
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "fell-back behind quick saved");
  EXPECT_NE(read_bytes(path_), old_text_);
}

TEST_F(RefusedAccess, AnUnreadableDamagedFileThatCannotBeMovedIsLeftAlone) {
  write_bytes(path_, "{broken");
  fs::permissions(path_, fs::perms(0644));
  fs::permissions(dir_, fs::perms(0555));
  const auto out = testing::run_unprivileged([&] {
    Document doc = load_config_from(path_);
    return doc.root()["users"][0]["username"].get<std::string>();
  });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "tg");  // the default document, in memory only
  EXPECT_EQ(read_bytes(path_), "{broken");
  EXPECT_FALSE(fs::exists(dir_ / "config.bak"));
}

TEST_F(RefusedAccess, AFileThatCouldNotBeReadIsNotReplacedByTheDefaultDocument) {
  // As on Windows when another program holds config.json: this process cannot read the user's
  // (valid) file, and cannot set it aside, though it could replace it.
  if (geteuid() != 0) GTEST_SKIP() << "an unreadable file in a writable folder needs a root runner";
  const std::string users_data = file_text_of_sample();
  write_bytes(path_, users_data);
  fs::permissions(path_, fs::perms(0600));
  fs::create_directories(dir_ / "config.bak" / "occupied");
  chown_to_unprivileged(dir_);
  const auto out = testing::run_unprivileged([&] {
    Document doc = load_config_from(path_);
    doc.jobs().push_back(make_record({{"name", "new"}}));
    return encode_result(_safe_write_json(path_, doc));
  });
  ASSERT_TRUE(out.has_value());
  const SaveResult result = decode_result(*out);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("Permission denied"), std::string::npos) << result.message;
  EXPECT_EQ(read_bytes(path_), users_data);
  EXPECT_FALSE(fs::exists(alt_));
  EXPECT_TRUE(temp_files_in(dir_).empty());
}

TEST_F(RefusedAccess, AWriteErrorIsReportedAndLeavesNoTemporaryFile) {
  const auto out = testing::run_in_child([&](int fd) {
    // A file size limit makes the write of the temporary file fail half-way (EFBIG).
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    Document doc = testing::sample_document(5, 5);
    const std::string text = encode_result(_safe_write_json(path_, doc));
    if (write(fd, text.data(), text.size()) < 0) _exit(1);
  });
  ASSERT_TRUE(out.has_value());
  const SaveResult result = decode_result(*out);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.starts_with("บันทึกล้มเหลว: File too large: " + dir_.string() + "/cfg_"))
      << result.message;
  EXPECT_EQ(read_bytes(path_), old_text_);
  EXPECT_TRUE(temp_files_in(dir_).empty());
  EXPECT_FALSE(fs::exists(alt_));
}

TEST(KillDuringSave, TheFileIsAlwaysTheOldOrTheNewDocument) {
  testing::ScratchDir scratch;
  testing::ScopedAppData appdata(scratch.path());
  const fs::path path = scratch / "config.json";
  Document small = testing::sample_document(1, 1);
  Document large = testing::sample_document(400, 400);  // about 200 KB: many writes per save
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(_safe_write_json(path, large).ok);
  const std::string large_text = read_bytes(path);
  ASSERT_TRUE(_safe_write_json(path, small).ok);
  const std::string small_text = read_bytes(path);
  // Kill times spread over about three pairs of saves, however fast this build saves.
  const auto pair = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::uniform_int_distribution<long> delay(0, 3 * pair.count() + 1000);

  std::mt19937 random(12345);
  int rounds_ending_large = 0;
  int rounds_killed_mid_write = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (long i = 0;; ++i) _safe_write_json(path, i % 2 ? small : large);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = read_bytes(path);
    EXPECT_TRUE(text == small_text || text == large_text)
        << "round " << round << ": a mixed file of " << text.size() << " bytes";
    rounds_ending_large += text == large_text ? 1 : 0;
    const auto left = temp_files_in(scratch.path());
    rounds_killed_mid_write += left.empty() ? 0 : 1;
    for (const auto& name : left) fs::remove(scratch / name);
  }
  EXPECT_GT(rounds_ending_large, 0);  // the child did replace the file while it ran
  RecordProperty("rounds_killed_mid_write", rounds_killed_mid_write);
}

}  // namespace
}  // namespace varnock::config
