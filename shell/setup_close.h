// A setup that replaces or removes the program first asks the copy that runs for this user to end
// cleanly: the setup runs the installed program as `varnock --close-for-setup`, which delivers the
// request and waits for that copy to let go of its claim. The exit code tells the setup what
// happened, so it can start the program again afterwards.
#pragma once

#include <chrono>
#include <filesystem>

namespace varnock::shell {

// The command-line switch, the only one the program reads.
inline constexpr const char* CLOSE_FOR_SETUP_SWITCH = "--close-for-setup";

// Exit codes of `varnock --close-for-setup` (packaging/windows/varnock.nsi reads them).
enum class SetupClose : int {
  none_running = 0,    // no program of this configuration listens here
  ended = 10,          // one ran and has ended
  still_running = 11,  // one ran and still holds the configuration when the wait was over
};

// Longer than the main window waits for sends under way before it records them as cut short.
inline constexpr std::chrono::seconds SETUP_CLOSE_LIMIT{150};

// Asks the program that holds `config_dir` in this session to end and waits up to `limit`.
SetupClose close_running_program(const std::filesystem::path& config_dir,
                                 std::chrono::milliseconds limit);

// `varnock --close-for-setup`: close_running_program for this user's configuration folder (never
// created here); returns the exit code.
int run_close_for_setup();

}  // namespace varnock::shell
