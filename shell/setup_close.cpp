#include "shell/setup_close.h"

#include <algorithm>
#include <thread>

#include "config/paths.h"
#include "shell/single_instance_locks.h"

namespace varnock::shell {

namespace {

constexpr std::chrono::milliseconds POLL{200};
// A program that holds its claim but does not listen yet is starting up (or is older than the
// request): asked again for this long.
constexpr std::chrono::seconds START_UP_LIMIT{10};

// The program holds its user claim until its process ends.
bool claim_held(const std::filesystem::path& config_dir) {
  // Taken means free: dropped at once. A claim that cannot be looked at says nothing; the setup
  // still waits for the program's files to be free.
  return take_user_claim(config_dir).state == LockState::held;
}

}  // namespace

SetupClose close_running_program(const std::filesystem::path& config_dir,
                                 std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!ask_holder(Request::close, config_dir)) {
    if (!claim_held(config_dir)) return SetupClose::none_running;
    if (std::chrono::steady_clock::now() >=
        start + std::min<std::chrono::milliseconds>(START_UP_LIMIT, limit))
      return SetupClose::still_running;
    std::this_thread::sleep_for(POLL);
  }
  const auto deadline = start + limit;
  while (claim_held(config_dir)) {
    if (std::chrono::steady_clock::now() >= deadline) return SetupClose::still_running;
    std::this_thread::sleep_for(POLL);
  }
  return SetupClose::ended;
}

int run_close_for_setup() {
  const std::filesystem::path config_dir = config::_appdata_dir() / config::APP_DIR_NAME;
  return static_cast<int>(close_running_program(config_dir, SETUP_CLOSE_LIMIT));
}

}  // namespace varnock::shell
