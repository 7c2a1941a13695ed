// The two locks that keep one scheduler per configuration, and the way other processes ask the
// program that holds it to come to the front or to end. Each platform file implements them.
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

// What another process asks of the program that holds a configuration.
enum class Request {
  front,  // a later start: come to the front
  close,  // a setup that replaces or removes the program: end cleanly
};

// Where this process learns of requests of one kind; null when no channel could be made (the
// program then never hears of them).
class Requests {
 public:
  Requests() = default;
  Requests(const Requests&) = delete;
  Requests& operator=(const Requests&) = delete;
  virtual ~Requests() = default;
  // True when asked since the last call. Never blocks.
  virtual bool take() = 0;
};

std::unique_ptr<Requests> listen_for_requests(Request kind,
                                              const std::filesystem::path& config_dir);

// Asks the program that listens for `config_dir` here; false when none listens (none runs, or it
// runs on another PC, in another session or is still starting up).
bool ask_holder(Request kind, const std::filesystem::path& config_dir);

// 32 hex digits that name a folder in the per-user places (a digest of `folder_text`).
std::string folder_key(std::string_view folder_text);

}  // namespace varnock::shell
