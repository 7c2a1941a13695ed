#include "shell/single_instance.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cwctype>

#include "util/wide_text.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include "tests/config/posix_child.h"
#endif

#include <cstdlib>
#include <optional>
#include <string>

#include "config/file_io.h"
#include "tests/shell/temp_folder.h"
#include "tests/support/test_env.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

TEST(SingleInstance, ASecondClaimOnTheSameFolderFailsAndAsksTheFirstToTheFront) {
  fixtures::TempFolder folder;
  fixtures::TempFolder other_folder;
  auto first = SingleInstance::claim(folder.path()).instance;
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->warnings().empty());
  EXPECT_FALSE(first->take_front_request());

  const InstanceClaim second = SingleInstance::claim(folder.path());
  EXPECT_FALSE(second.instance);
  EXPECT_FALSE(second.holder_elsewhere);
  EXPECT_TRUE(first->take_front_request());
  EXPECT_FALSE(first->take_front_request());  // one request, taken once
  EXPECT_FALSE(SingleInstance::claim(folder.path()).instance);
  EXPECT_FALSE(SingleInstance::claim(folder.path()).instance);
  EXPECT_TRUE(first->take_front_request());  // two starts close together: one raise is enough

  // Another folder's program is no obstacle.
  auto elsewhere = SingleInstance::claim(other_folder.path()).instance;
  EXPECT_TRUE(elsewhere);
  EXPECT_FALSE(first->take_front_request());

  // Once the first has ended, the folder can be claimed again.
  first.reset();
  auto next = SingleInstance::claim(folder.path()).instance;
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->take_front_request());
}

// Each lock free, held by another program, or impossible to take.
enum class Given { free, held, impossible };

// Makes the user claim on `config_dir` impossible for as long as it lives: on Windows an object of
// another kind under the mutex's name, elsewhere a per-user place that is a file.
class ImpossibleUserClaim {
 public:
  ImpossibleUserClaim(const fs::path& config_dir, const fs::path& scratch) {
#ifdef _WIN32
    std::wstring folder = fs::absolute(config_dir).lexically_normal().wstring();
    for (wchar_t& c : folder) c = static_cast<wchar_t>(std::towlower(c));
    const std::wstring name =
        L"Local\\Varnock-" + util::to_wide(folder_key(util::from_wide(folder)));
    event_ = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    (void)scratch;
#else
    (void)config_dir;
    fixtures::write_file(scratch / "not-a-folder", "x");
    runtime_.emplace("XDG_RUNTIME_DIR", (scratch / "not-a-folder").string());
#endif
  }
  ImpossibleUserClaim(const ImpossibleUserClaim&) = delete;
  ImpossibleUserClaim& operator=(const ImpossibleUserClaim&) = delete;
  ~ImpossibleUserClaim() {
#ifdef _WIN32
    if (event_ != nullptr) CloseHandle(event_);
#endif
  }

 private:
#ifdef _WIN32
  HANDLE event_ = nullptr;
#else
  std::optional<test::ScopedEnv> runtime_;
#endif
};

struct ClaimCase {
  Given user;
  Given folder;
  bool runs;
  std::size_t warnings;
  bool holder_elsewhere;
};

// Either lock held stops the start; a lock that cannot be taken lets it run, with a warning.
constexpr ClaimCase CLAIM_TABLE[] = {
    {Given::free, Given::free, true, 0, false},
    {Given::free, Given::held, false, 0, true},
    {Given::free, Given::impossible, true, 1, false},
    {Given::held, Given::free, false, 0, false},
    {Given::held, Given::held, false, 0, false},
    {Given::held, Given::impossible, false, 0, false},
    {Given::impossible, Given::free, true, 1, false},
    {Given::impossible, Given::held, false, 0, false},
    {Given::impossible, Given::impossible, true, 2, false},
};

TEST(SingleInstance, TheTwoLocksDecideTheStart) {
  for (const ClaimCase& c : CLAIM_TABLE) {
    SCOPED_TRACE(testing::Message() << "user " << static_cast<int>(c.user) << ", folder "
                                    << static_cast<int>(c.folder));
    fixtures::TempFolder scratch;
    // Under a Thai user name, as on a Thai PC. A folder that cannot hold a lock: its name is taken
    // by a file.
    const fs::path config_dir = scratch.path() / fs::path(u8"สมชาย") / "Varnock";
    fs::create_directories(config_dir.parent_path());
    if (c.folder == Given::impossible) {
      fixtures::write_file(config_dir, "not a folder");
    } else {
      fs::create_directories(config_dir);
    }
    LockAttempt user_holder, folder_holder;
    if (c.user == Given::held) user_holder = take_user_claim(config_dir);
    if (c.folder == Given::held) folder_holder = take_folder_lock(config_dir);
    std::optional<ImpossibleUserClaim> no_user_claim;
    if (c.user == Given::impossible) no_user_claim.emplace(config_dir, scratch.path());
    if (c.user == Given::held) {
      ASSERT_EQ(user_holder.state, LockState::taken) << user_holder.problem;
    }
    if (c.folder == Given::held) {
      ASSERT_EQ(folder_holder.state, LockState::taken) << folder_holder.problem;
    }

    const InstanceClaim claim = SingleInstance::claim(config_dir);
    EXPECT_EQ(static_cast<bool>(claim.instance), c.runs);
    EXPECT_EQ(claim.holder_elsewhere, c.holder_elsewhere);
    if (!claim.instance) continue;
    const std::vector<std::string>& warnings = claim.instance->warnings();
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.folder == Given::impossible) {
      // It names the folder and the lock file that could not be made there.
      EXPECT_NE(warnings.back().find("ล็อกโฟลเดอร์การตั้งค่า " + config::file_io::path_text(config_dir) +
                                     " ไม่ได้"),
                std::string::npos)
          << warnings.back();
      EXPECT_NE(warnings.back().find("varnock.lock"), std::string::npos) << warnings.back();
    }
    if (c.user == Given::impossible) {
      EXPECT_NE(warnings.front().find("ตรวจไม่ได้ว่าโปรแกรมนี้เปิดอยู่แล้วหรือไม่"), std::string::npos);
    }
  }
}

// Each lock on its own: free, then held by the first taker, then free again once released.
TEST(SingleInstance, EachLockIsTakenOnceUntilReleased) {
  fixtures::TempFolder folder;
  for (auto take : {&take_user_claim, &take_folder_lock}) {
    LockAttempt first = take(folder.path());
    ASSERT_EQ(first.state, LockState::taken) << first.problem;
    EXPECT_EQ(take(folder.path()).state, LockState::held);
    first.lock.reset();
    EXPECT_EQ(take(folder.path()).state, LockState::taken);
  }
}

#ifndef _WIN32
// Under Wine the tests run as root, whom no folder mode stops, and Wine cannot be given a
// read-only folder from inside: the Windows build's fallback to an existing lock file is shown
// only on Linux, where chattr makes a folder that even root cannot write.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(fs::path dir) : dir_(std::move(dir)) {
    ok_ = std::system(("chattr +i '" + dir_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  ~ImmutableFolder() {
    if (ok_) std::system(("chattr -i '" + dir_.string() + "'").c_str());
  }
  bool ok() const { return ok_; }

 private:
  fs::path dir_;
  bool ok_ = false;
};

TEST(SingleInstance, AReadOnlyFolderIsStillLockedWithOrWithoutItsLockFile) {
  for (const bool lock_file_made_earlier : {false, true}) {
    fixtures::TempFolder folder;
    if (lock_file_made_earlier) fixtures::write_file(folder.path() / "varnock.lock", "");
    const ImmutableFolder read_only(folder.path());
    if (!read_only.ok()) GTEST_SKIP() << "chattr +i is not available here";
    ASSERT_NE(::access((folder.path() / "new-file").c_str(), F_OK), 0);

    auto first = SingleInstance::claim(folder.path()).instance;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->warnings().empty()) << first->warnings().front();
    // Another session or PC: the user claim does not see it, the folder lock does.
    const LockAttempt second = take_folder_lock(folder.path());
    EXPECT_EQ(second.state, LockState::held) << second.problem;
  }
}

// Another user's lock file (mode 0600) cannot be opened: that is no proof that nobody runs.
TEST(SingleInstance, ALockFileThatCannotBeOpenedIsReportedNotTakenAsFree) {
  fixtures::TempFolder folder;
  ::chmod(folder.path().c_str(), 0777);
  const LockAttempt owner = take_folder_lock(folder.path());
  ASSERT_EQ(owner.state, LockState::taken);
  const auto seen = config::testing::run_unprivileged([&] {
    const LockAttempt other = take_folder_lock(folder.path());
    return std::to_string(static_cast<int>(other.state)) + "|" + other.problem;
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->substr(0, 2), std::to_string(static_cast<int>(LockState::failed)) + "|") << *seen;
  EXPECT_NE(seen->find("varnock.lock"), std::string::npos) << *seen;
}
#endif

}  // namespace
}  // namespace varnock::shell
