#include <windows.h>

#include <cwctype>
#include <exception>
#include <string>
#include <utility>

#include "config/file_io_internal.h"
#include "shell/single_instance_locks.h"
#include "util/wide_text.h"

namespace varnock::shell {
namespace {

namespace fs = std::filesystem;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle file_handle(HANDLE handle) {
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

class HeldHandle : public HeldLock {
 public:
  explicit HeldHandle(Handle handle) : handle_(std::move(handle)) {}

 private:
  Handle handle_;  // closing it ends the claim or the lock
};

constexpr const wchar_t* FOLDER_LOCK_FILE = L"varnock.lock";

std::string problem(DWORD error, const fs::path& what) {
  return config::file_io::internal::make_error(
             std::error_code(static_cast<int>(error), std::system_category()), what)
      .description;
}

LockAttempt failure(std::string problem) {
  return {LockState::failed, nullptr, std::move(problem)};
}

// Another program's open without sharing, or its byte lock.
bool held_by_another(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// "Local\Varnock-<digest of the folder>": one name per folder in this Windows session. Windows
// paths are compared without regard to case, so the folder is lower-cased first.
std::wstring object_name(const fs::path& config_dir, std::wstring_view suffix) {
  std::wstring folder = fs::absolute(config_dir).lexically_normal().wstring();
  for (wchar_t& c : folder) c = static_cast<wchar_t>(std::towlower(c));
  return L"Local\\Varnock-" + util::to_wide(folder_key(util::from_wide(folder))) +
         std::wstring(suffix);
}

class EventRequests : public Requests {
 public:
  explicit EventRequests(Handle event) : event_(std::move(event)) {}
  bool take() override { return WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }

 private:
  Handle event_;  // auto-reset: set by a later start
};

const wchar_t* event_suffix(Request kind) {
  return kind == Request::front ? L"-front" : L"-close";
}

}  // namespace

LockAttempt take_user_claim(const fs::path& config_dir) try {
  const std::wstring name = object_name(config_dir, L"");
  Handle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  const DWORD error = GetLastError();
  // Access denied: the mutex exists, made by an elevated copy of the program.
  if (mutex ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED)
    return {LockState::held, nullptr, {}};
  if (!mutex) return failure(problem(error, fs::path(name)));
  return {LockState::taken, std::make_unique<HeldHandle>(std::move(mutex)), {}};
} catch (const std::exception& e) {
  return failure(e.what());
}

// The lock file opened without sharing: no other program, on this PC or over the network, can
// open it while this one runs. A byte-range lock as well, for file servers that keep share modes
// to themselves but pass locks on.
LockAttempt take_folder_lock(const fs::path& config_dir) {
  const fs::path path = config_dir / FOLDER_LOCK_FILE;
  Handle file = file_handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
  DWORD error = GetLastError();
  if (!file && error == ERROR_ACCESS_DENIED) {
    // A folder that cannot be written: a lock needs no writing, so the lock file of an earlier
    // start will do.
    file = file_handle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && GetLastError() != ERROR_FILE_NOT_FOUND) error = GetLastError();
  }
  if (!file) {
    if (held_by_another(error)) return {LockState::held, nullptr, {}};
    return failure(problem(error, path));
  }
  OVERLAPPED first_byte{};
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &first_byte) &&
      held_by_another(GetLastError()))
    return {LockState::held, nullptr, {}};
  // A file system without byte locks still has the open without sharing.
  return {LockState::taken, std::make_unique<HeldHandle>(std::move(file)), {}};
}

std::unique_ptr<Requests> listen_for_requests(Request kind, const fs::path& config_dir) try {
  Handle event(
      CreateEventW(nullptr, FALSE, FALSE, object_name(config_dir, event_suffix(kind)).c_str()));
  if (!event) return nullptr;
  return std::make_unique<EventRequests>(std::move(event));
} catch (const std::exception&) {
  return nullptr;
}

// The event lives as long as a listener holds it: opening it finds one.
bool ask_holder(Request kind, const fs::path& config_dir) try {
  // The first program may take the foreground, which Windows otherwise keeps for this start.
  if (kind == Request::front) AllowSetForegroundWindow(ASFW_ANY);
  const Handle event{
      OpenEventW(EVENT_MODIFY_STATE, FALSE, object_name(config_dir, event_suffix(kind)).c_str())};
  return event && SetEvent(event.get());
} catch (const std::exception&) {
  return false;
}

}  // namespace varnock::shell
