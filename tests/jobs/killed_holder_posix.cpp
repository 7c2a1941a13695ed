// A forked child creates and holds the file, then is killed (SIGKILL): its lock goes with it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "jobs/xlsx/workbook_file.h"
#include "tests/jobs/killed_holder.h"

namespace varnock::jobs::testing {

std::filesystem::path leave_file_of_killed_process(const std::filesystem::path& folder) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(pipe_fds[0]);
    WorkbookFile file(folder);
    const std::string path = file.path().string();
    if (::write(pipe_fds[1], path.data(), path.size()) < 0) ::_exit(1);
    ::close(pipe_fds[1]);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  ::close(pipe_fds[1]);
  std::string path;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) path.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFSIGNALED(status) || path.empty()) throw std::runtime_error("the child was not killed");
  return path;
}

}  // namespace varnock::jobs::testing
