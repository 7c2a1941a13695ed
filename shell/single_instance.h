// One program per configuration folder. Two programs on one configuration would each run the
// scheduler, so every report would arrive twice, and each would save over the other's edits.
// A second start (autostart at login plus a double-click on the icon, or the same user on a
// second PC with a roaming AppData) finds the first and ends without touching config.json; one in
// the same session first asks it to come to the front.
//
// Two locks decide (shell/single_instance_locks.h): a claim per user and folder, and a lock in the
// folder itself. Either one held by another program stops the start. A lock that cannot be taken
// for another reason (a read-only folder without its lock file, a share that refuses locks) does
// not stop it: the program cannot know of another then, and says so.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/single_instance_locks.h"

namespace varnock::shell {

class SingleInstance;

struct InstanceClaim {
  // Absent when another program has the configuration.
  std::unique_ptr<SingleInstance> instance;
  // Only when absent: true when the other program holds the folder lock alone, so it runs in
  // another session, for another user or on another PC, and cannot be brought to the front here.
  bool holder_elsewhere = false;
};

class SingleInstance {
 public:
  // Claims `config_dir` for this process. The claim lasts as long as the instance.
  static InstanceClaim claim(const std::filesystem::path& config_dir);

  class Key {
    friend class SingleInstance;
    Key() = default;
  };
  SingleInstance(Key, std::unique_ptr<HeldLock> user_claim, std::unique_ptr<HeldLock> folder_lock,
                 std::unique_ptr<Requests> front, std::unique_ptr<Requests> close,
                 std::vector<std::string> warnings);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // One Thai line for each lock that could not be taken, for the log and the login window.
  const std::vector<std::string>& warnings() const { return warnings_; }

  // True when a later start has asked this process to come to the front since the last call.
  // Never blocks.
  bool take_front_request();
  // True when a setup has asked this process to end since the last call. Never blocks.
  bool take_close_request();

 private:
  std::unique_ptr<HeldLock> user_claim_;
  std::unique_ptr<HeldLock> folder_lock_;
  std::unique_ptr<Requests> front_;
  std::unique_ptr<Requests> close_;
  std::vector<std::string> warnings_;
};

}  // namespace varnock::shell
