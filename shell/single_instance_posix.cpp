#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "config/file_io_internal.h"
#include "shell/single_instance_locks.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* FOLDER_LOCK_FILE = "varnock.lock";

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

class FlockedFile : public HeldLock {
 public:
  explicit FlockedFile(Descriptor fd) : fd_(std::move(fd)) {}

 private:
  Descriptor fd_;  // closing it ends the lock
};

std::string problem(int error, const fs::path& path) {
  return config::file_io::internal::make_error(std::error_code(error, std::generic_category()),
                                               path)
      .description;
}

LockAttempt failure(std::string problem) {
  return {LockState::failed, nullptr, std::move(problem)};
}

LockAttempt lock(Descriptor fd, const fs::path& path) {
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
    return {LockState::taken, std::make_unique<FlockedFile>(std::move(fd)), {}};
  if (errno == EWOULDBLOCK) return {LockState::held, nullptr, {}};
  return failure(problem(errno, path));
}

// The user's own place for the claim and the FIFO: $XDG_RUNTIME_DIR, else a folder of the user's
// own in /tmp. Never the configuration folder, which may be read-only or shared.
std::optional<fs::path> user_place(std::string& why) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    return fs::path(runtime);
  const fs::path dir = fs::path("/tmp") / ("varnock-" + std::to_string(::geteuid()));
  if (::mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    why = problem(errno, dir);
    return std::nullopt;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    why = problem(errno, dir);
    return std::nullopt;
  }
  // Anybody can make a folder of that name first: only one of this user's, closed to others, will
  // do.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    why = "not a private folder of this user: " + config::file_io::path_text(dir);
    return std::nullopt;
  }
  return dir;
}

// The folder as one text for all its spellings (relative, through a symbolic link).
std::string folder_text(const fs::path& config_dir) {
  std::error_code ec;
  fs::path full = fs::weakly_canonical(config_dir, ec);
  if (ec) full = fs::absolute(config_dir, ec).lexically_normal();
  return full.string();
}

std::optional<fs::path> user_file(const fs::path& config_dir, std::string_view suffix,
                                  std::string& why) {
  const std::optional<fs::path> place = user_place(why);
  if (!place) return std::nullopt;
  return *place / ("varnock-" + folder_key(folder_text(config_dir)) + std::string(suffix));
}

bool cannot_write(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

class FifoRequests : public Requests {
 public:
  explicit FifoRequests(Descriptor reader) : reader_(std::move(reader)) {}
  bool take() override {
    bool asked = false;
    char buffer[64];
    for (;;) {
      const ssize_t n = ::read(reader_.get(), buffer, sizeof buffer);
      if (n <= 0) break;  // EOF (no writer) or EAGAIN: nothing more for now
      asked = true;
    }
    return asked;
  }

 private:
  Descriptor reader_;  // never blocking
};

const char* fifo_suffix(Request kind) {
  return kind == Request::front ? ".front" : ".close";
}

}  // namespace

LockAttempt take_user_claim(const fs::path& config_dir) try {
  std::string why;
  const std::optional<fs::path> path = user_file(config_dir, ".lock", why);
  if (!path) return failure(why);
  Descriptor fd(::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                       S_IRUSR | S_IWUSR));
  if (fd.get() < 0) return failure(problem(errno, *path));
  return lock(std::move(fd), *path);
} catch (const std::exception& e) {
  return failure(e.what());
}

LockAttempt take_folder_lock(const fs::path& config_dir) {
  const fs::path path = config_dir / FOLDER_LOCK_FILE;
  Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR));
  if (fd.get() >= 0) return lock(std::move(fd), path);
  const int create_error = errno;
  if (!cannot_write(create_error)) return failure(problem(create_error, path));
  // A folder that cannot be written: a lock needs no writing, so the lock file of an earlier
  // start will do, and without one the folder itself. Which of the two is fixed by the folder, so
  // every start on it picks the same.
  fd = Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() >= 0) return lock(std::move(fd), path);
  if (errno != ENOENT) return failure(problem(errno, path));
  fd = Descriptor(::open(config_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return failure(problem(create_error, path));
  return lock(std::move(fd), config_dir);
}

std::unique_ptr<Requests> listen_for_requests(Request kind, const fs::path& config_dir) try {
  std::string why;
  const std::optional<fs::path> fifo = user_file(config_dir, fifo_suffix(kind), why);
  if (!fifo) return nullptr;
  struct stat st {};
  if (::lstat(fifo->c_str(), &st) == 0 && !S_ISFIFO(st.st_mode)) ::unlink(fifo->c_str());
  ::mkfifo(fifo->c_str(), S_IRUSR | S_IWUSR);
  Descriptor reader(::open(fifo->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (reader.get() < 0) return nullptr;
  return std::make_unique<FifoRequests>(std::move(reader));
} catch (const std::exception&) {
  return nullptr;
}

// One byte into the holder's FIFO. Without a reader the open fails: nobody listens.
bool ask_holder(Request kind, const fs::path& config_dir) try {
  std::string why;
  const std::optional<fs::path> fifo = user_file(config_dir, fifo_suffix(kind), why);
  if (!fifo) return false;
  Descriptor writer(::open(fifo->c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  if (writer.get() < 0 || ::fstat(writer.get(), &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  const char byte = 1;
  return ::write(writer.get(), &byte, 1) == 1;
} catch (const std::exception&) {
  return false;
}

}  // namespace varnock::shell
