// The two locks that keep one scheduler per configuration, and the way a later start asks the
// first program to come to the front. Each platform file implements them.
//
// The user claim is made in a place of the user's (Windows: the session's) own, named after the
// folder, so it never depends on being able to write the folder. The folder lock lives in the
// configuration folder itself, so that programs on other PCs (a roaming or redirected AppData),
// in other sessions or of other users see it too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace varnock::shell {

enum class LockState {
  taken,
  held,    // another program has it
  failed,  // it could not be taken for another reason; whether another program runs is unknown
};

// A lock, held for as long as the object lives.
class HeldLock {
 public:
  HeldLock() = default;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  virtual ~HeldLock() = default;
};

struct LockAttempt {
  LockState state = LockState::failed;
  std::unique_ptr<HeldLock> lock;  // when taken
  std::string problem;             // when failed: what failed, the system's reason and the path
};

LockAttempt take_user_claim(const std::filesystem::path& config_dir);
LockAttempt take_folder_lock(const std::filesystem::path& config_dir);

// Where this process learns of later starts; null when no channel could be made (the program then
// stays where it is when started again).
class FrontRequests {
 public:
  FrontRequests() = default;
  FrontRequests(const FrontRequests&) = delete;
  FrontRequests& operator=(const FrontRequests&) = delete;
  virtual ~FrontRequests() = default;
  // True when a later start has asked since the last call. Never blocks.
  virtual bool take() = 0;
};

std::unique_ptr<FrontRequests> listen_for_front_requests(const std::filesystem::path& config_dir);

// Asks the program that listens for `config_dir` to come to the front; nothing when none listens
// here (it may run on another PC).
void ask_holder_to_front(const std::filesystem::path& config_dir);

// 32 hex digits that name a folder in the per-user places (a digest of `folder_text`).
std::string folder_key(std::string_view folder_text);

}  // namespace varnock::shell
