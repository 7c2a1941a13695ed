// Programs that the whole-program test starts: the application itself, and the X tools it drives
// the application with.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace varnock::test {

// A program running in the background with its own environment changes and its output (standard
// output and error together) in a file. Destroying it kills the program if it still runs.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& environment_changes,
               const std::filesystem::path& output_file);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running();
  // SIGTERM, then SIGKILL after a grace period; returns the wait status.
  int stop();

 private:
  pid_t pid_ = -1;
  int status_ = 0;
};

// Runs a program to its end and returns its standard output. Throws std::runtime_error when it
// cannot be started, or when it exits with a failure and `must_succeed` is set.
std::string run_program(const std::vector<std::string>& argv, bool must_succeed = true);

// Runs a program with these environment changes to its end and returns its exit code (-1 when a
// signal ended it); its output goes nowhere, so programs it leaves running (a Windows program a
// setup starts) hold no pipe of this process. Throws std::runtime_error when it cannot be started.
int run_for_exit_code(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& environment_changes = {});

}  // namespace varnock::test
