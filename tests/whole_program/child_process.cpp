/*
 * Starts other programs with posix_spawnp, either held in the background by a ChildProcess or run
 * to their end by the two free functions. All three routes fill a FileActions with the child's
 * redirections, build its environment from this process's own plus changes, and pass both to
 * spawn, which returns a pid or throws. That pid must be waited for once: run_program and
 * run_for_exit_code do so before returning, while ChildProcess sets pid_ to -1 once running or
 * stop has collected the child, so that no later call signals or waits for a reused pid.
 */
#include "tests/whole_program/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace varnock::test {
namespace {

// The argv or envp array that posix_spawn wants, pointing into `texts`.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  // The pointers hold only while `texts` and its strings stay unchanged; the closing null marks
  // the end of the array.
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // Inherited entries that are about to be changed are dropped, so each changed name appears
    // once: with {APPDATA: /x}, APPDATA=/old goes and APPDATA=/x is appended below.
    if (!changes.contains(name)) out.push_back(text);
  }
  for (const auto& [name, value] : changes) out.push_back(name + "=" + value);
  return out;
}

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

pid_t spawn(const std::vector<std::string>& argv, std::vector<std::string> environment,
            FileActions& actions) {
  std::vector<std::string> args = argv;
  auto arg_pointers = pointers(args);
  auto env_pointers = pointers(environment);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args.front().c_str(), actions.get(), nullptr,
                                 arg_pointers.data(), env_pointers.data());
  // posix_spawnp returns the error number itself instead of setting errno.
  if (error != 0) {
    throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(error));
  }
  return pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment_changes,
                           const std::filesystem::path& output_file) {
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Runs after the open above, so both streams share one file offset and do not overwrite each
  // other.
  posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_ = spawn(argv, environment_with(environment_changes), actions);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  // WNOHANG returns 0 at once while the child still runs; its pid means it has ended and status_
  // now holds its wait status.
  if (waitpid(pid_, &status_, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

int ChildProcess::stop() {
  if (!running()) return status_;
  kill(pid_, SIGTERM);
  // Up to 50 polls 100 ms apart give the program about 5 seconds to end by itself.
  for (int i = 0; i < 50 && running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
  return status_;
}

std::string run_program(const std::vector<std::string>& argv, bool must_succeed) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(strerror(errno)));
  pid_t pid = -1;
  {
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), fds[1], STDOUT_FILENO);
    try {
      pid = spawn(argv, environment_with({}), actions);
    } catch (...) {
      close(fds[0]);
      close(fds[1]);
      throw;
    }
  }
  // Without this close, read would never see end of file, as this process would still hold a write
  // end.
  close(fds[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The message carries the raw wait status, so exit code 1 shows as 256 on Linux.
  if (must_succeed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    throw std::runtime_error(argv.front() + " failed (wait status " + std::to_string(status) + ")");
  }
  return output;
}

int run_for_exit_code(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& environment_changes) {
  pid_t pid = -1;
  {
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    pid = spawn(argv, environment_with(environment_changes), actions);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace varnock::test
