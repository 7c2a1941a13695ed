#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varnock::shell {
namespace {

constexpr const char* LOCK_FILE = "varnock.lock";
constexpr const char* FRONT_FIFO = "varnock.front";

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

// Asks the holder to come to the front: one byte into its FIFO. A holder still starting up may
// have no FIFO yet; it then simply stays where it is.
void ask_holder_to_front(const std::filesystem::path& fifo) {
  Descriptor writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (writer.get() < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(writer.get(), &byte, 1);
}

}  // namespace

struct SingleInstance::Handles {
  Descriptor lock;
  Descriptor front;  // the FIFO's reading end, never blocking
};

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::filesystem::path& config_dir) {
  auto handles = std::make_unique<Handles>();
  const std::filesystem::path lock_path = config_dir / LOCK_FILE;
  const std::filesystem::path fifo_path = config_dir / FRONT_FIFO;
  handles->lock =
      Descriptor(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
  // A folder where the lock cannot even be made (read-only, full) must not stop the program.
  if (handles->lock.get() >= 0 && ::flock(handles->lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      ask_holder_to_front(fifo_path);
      return nullptr;
    }
  }
  struct stat st {};
  if (::lstat(fifo_path.c_str(), &st) == 0 && !S_ISFIFO(st.st_mode)) ::unlink(fifo_path.c_str());
  ::mkfifo(fifo_path.c_str(), S_IRUSR | S_IWUSR);
  handles->front = Descriptor(::open(fifo_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return std::make_unique<SingleInstance>(Key{}, std::move(handles));
}

bool SingleInstance::take_front_request() {
  if (handles_->front.get() < 0) return false;
  bool asked = false;
  char buffer[64];
  for (;;) {
    const ssize_t n = ::read(handles_->front.get(), buffer, sizeof buffer);
    if (n <= 0) break;  // EOF (no writer) or EAGAIN: nothing more for now
    asked = true;
  }
  return asked;
}

SingleInstance::SingleInstance(Key, std::unique_ptr<Handles> handles)
    : handles_(std::move(handles)) {}
SingleInstance::~SingleInstance() = default;

}  // namespace varnock::shell
