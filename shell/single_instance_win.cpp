#include "shell/single_instance.h"

#include <windows.h>

#include <cwctype>
#include <string>

#include "util/digest.h"
#include "util/wide_text.h"

namespace varnock::shell {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// "Local\Varnock-<digest of the folder>": one name per folder in this Windows session. Windows
// paths are compared without regard to case, so the folder is lower-cased first.
std::wstring object_name(const std::filesystem::path& config_dir, std::wstring_view suffix) {
  std::wstring folder = std::filesystem::absolute(config_dir).lexically_normal().wstring();
  for (wchar_t& c : folder) c = static_cast<wchar_t>(std::towlower(c));
  const auto digest = util::digest_of(util::DigestKind::sha256, util::from_wide(folder));
  std::wstring name = L"Local\\Varnock-";
  constexpr wchar_t HEX[] = L"0123456789abcdef";
  for (std::size_t i = 0; i < 16; ++i) {
    name += HEX[digest[i] >> 4];
    name += HEX[digest[i] & 0xF];
  }
  name += suffix;
  return name;
}

}  // namespace

struct SingleInstance::Handles {
  Handle mutex;
  Handle front;  // auto-reset event: set by a later start
};

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::filesystem::path& config_dir) {
  auto handles = std::make_unique<Handles>();
  const std::wstring front_name = object_name(config_dir, L"-front");
  const std::wstring mutex_name = object_name(config_dir, L"");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
  const DWORD created = GetLastError();
  handles->mutex.reset(mutex);
  if (mutex != nullptr && created == ERROR_ALREADY_EXISTS) {
    // The first program may take the foreground, which Windows otherwise keeps for this start.
    AllowSetForegroundWindow(ASFW_ANY);
    if (Handle front{OpenEventW(EVENT_MODIFY_STATE, FALSE, front_name.c_str())})
      SetEvent(front.get());
    return nullptr;
  }
  // Without a mutex (out of resources) the program still runs, as it did before the check.
  handles->front.reset(CreateEventW(nullptr, FALSE, FALSE, front_name.c_str()));
  return std::make_unique<SingleInstance>(Key{}, std::move(handles));
}

bool SingleInstance::take_front_request() {
  return handles_->front && WaitForSingleObject(handles_->front.get(), 0) == WAIT_OBJECT_0;
}

SingleInstance::SingleInstance(Key, std::unique_ptr<Handles> handles)
    : handles_(std::move(handles)) {}
SingleInstance::~SingleInstance() = default;

}  // namespace varnock::shell
