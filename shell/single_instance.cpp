/*
 * Decides whether this process may run on a configuration folder: it takes the user claim first,
 * then the folder lock, and stops at the first that another program holds. A lock that fails for
 * another reason becomes a warning instead of a stop. Only a start that gets past both opens the
 * channels for front and close requests, which the take methods then poll.
 */
#include "shell/single_instance.h"

#include <utility>

#include "config/file_io.h"
#include "util/digest.h"

namespace varnock::shell {

namespace {

std::string user_claim_warning(const std::string& problem) {
  return "คำเตือน: ตรวจไม่ได้ว่าโปรแกรมนี้เปิดอยู่แล้วหรือไม่ (" + problem + "): ถ้าเปิดโปรแกรมซ้ำ รายงานจะถูกส่งซ้ำ";
}

std::string folder_lock_warning(const std::filesystem::path& config_dir,
                                const std::string& problem) {
  return "คำเตือน: ล็อกโฟลเดอร์การตั้งค่า " + config::file_io::path_text(config_dir) + " ไม่ได้ (" +
         problem + "): ถ้าโปรแกรมนี้เปิดอยู่บนเครื่องอื่นหรือโดยผู้ใช้อื่นที่ใช้โฟลเดอร์เดียวกัน รายงานจะถูกส่งซ้ำ";
}

}  // namespace

// Keeps the first 16 bytes of the digest, high nibble first: a byte 0xA7 gives "a7". Another
// spelling of the same folder gives another key, so callers must normalize the text first.
std::string folder_key(std::string_view folder_text) {
  const auto digest = util::digest_of(util::DigestKind::sha256, folder_text);
  constexpr char HEX[] = "0123456789abcdef";
  std::string key;
  for (std::size_t i = 0; i < 16; ++i) {
    key += HEX[digest[i] >> 4];
    key += HEX[digest[i] & 0xF];
  }
  return key;
}

InstanceClaim SingleInstance::claim(const std::filesystem::path& config_dir) {
  LockAttempt user = take_user_claim(config_dir);
  if (user.state == LockState::held) {
    ask_holder(Request::front, config_dir);
    return {};
  }
  LockAttempt folder = take_folder_lock(config_dir);
  if (folder.state == LockState::held) {
    // Without a user claim the holder may well be in this session.
    ask_holder(Request::front, config_dir);
    // Elsewhere only if this start got the user claim, which the holder then lacks; after a failed
    // claim that is unknown, so false. Returning drops the user claim again.
    return {nullptr, user.state == LockState::taken};
  }
  std::vector<std::string> warnings;
  if (user.state == LockState::failed) warnings.push_back(user_claim_warning(user.problem));
  if (folder.state == LockState::failed)
    warnings.push_back(folder_lock_warning(config_dir, folder.problem));
  return {std::make_unique<SingleInstance>(Key{}, std::move(user.lock), std::move(folder.lock),
                                           listen_for_requests(Request::front, config_dir),
                                           listen_for_requests(Request::close, config_dir),
                                           std::move(warnings))};
}

SingleInstance::SingleInstance(Key, std::unique_ptr<HeldLock> user_claim,
                               std::unique_ptr<HeldLock> folder_lock,
                               std::unique_ptr<Requests> front, std::unique_ptr<Requests> close,
                               std::vector<std::string> warnings)
    : user_claim_(std::move(user_claim)),
      folder_lock_(std::move(folder_lock)),
      front_(std::move(front)),
      close_(std::move(close)),
      warnings_(std::move(warnings)) {}

// Members go in reverse order of declaration: the channels first, then the folder lock, the user
// claim last. Whoever sees the claim free can thus take the folder lock too.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::take_front_request() {
  // Without a channel the answer stays false.
  return front_ && front_->take();
}

bool SingleInstance::take_close_request() {
  return close_ && close_->take();
}

}  // namespace varnock::shell
