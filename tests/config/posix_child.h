// Work done in a forked child, for the configuration store tests that need a process of their
// own: an unprivileged user, resource limits, a kill in the middle of a save (POSIX only).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace varnock::config::testing {

struct stat stat_of(const std::filesystem::path& path);

// Runs `work` in a forked child and returns what it wrote to its pipe, or nullopt when the child
// did not end normally. `work` writes to the file descriptor it is given.
std::optional<std::string> run_in_child(const std::function<void(int fd)>& work);

// Runs `work` in a forked child that first gives up root for the user "nobody" (when the tests run
// as root; an unprivileged runner is already subject to file modes). Returns the child's text;
// a failure to drop privileges is reported as "DROP-FAILED: ...", never skipped.
std::optional<std::string> run_unprivileged(const std::function<std::string()>& work);

// The uid and gid that run_unprivileged runs as.
uid_t unprivileged_uid();
gid_t unprivileged_gid();

}  // namespace varnock::config::testing
