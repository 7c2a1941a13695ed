#include "posix_child.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace varnock::config::testing {

namespace fs = std::filesystem;

struct stat stat_of(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path.string());
  return st;
}

std::optional<std::string> run_in_child(const std::function<void(int fd)>& work) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(fds[0]);
    work(fds[1]);
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

namespace {

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

const passwd* nobody() {
  static const passwd* entry = getpwnam("nobody");
  return entry;
}

}  // namespace

uid_t unprivileged_uid() {
  return geteuid() == 0 && nobody() ? nobody()->pw_uid : geteuid();
}
gid_t unprivileged_gid() {
  return geteuid() == 0 && nobody() ? nobody()->pw_gid : getegid();
}

std::optional<std::string> run_unprivileged(const std::function<std::string()>& work) {
  const bool as_root = geteuid() == 0;
  const passwd* user = nobody();
  return run_in_child([&](int fd) {
    if (as_root) {
      if (user == nullptr) {
        write_all(fd, "DROP-FAILED: no user nobody");
        return;
      }
      if (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) {
        write_all(fd, std::string("DROP-FAILED: ") + std::strerror(errno));
        return;
      }
      if (setuid(0) == 0) {  // must not be able to return to root
        write_all(fd, "DROP-FAILED: root regained");
        return;
      }
    }
    write_all(fd, work());
  });
}

}  // namespace varnock::config::testing
