#include "config/install_settings.h"

#include <mutex>

#include "install_settings_values.h"
#include "util/secret_filter.h"

namespace varnock::config {

namespace {

// The secrets in use. Set on the UI thread (at start, or by the administrator), read by saves and
// loads on that thread and by the secret filter's users elsewhere, hence the lock.
struct ActiveSecrets {
  std::mutex mutex;
  std::string passphrase{generated::enc_password};
  std::string initial{generated::initial_password};
  bool from_site = false;
};

ActiveSecrets& active() {
  static ActiveSecrets secrets;
  return secrets;
}

}  // namespace

std::string enc_password() {
  ActiveSecrets& a = active();
  const std::lock_guard lock(a.mutex);
  return a.passphrase;
}

std::string initial_password() {
  ActiveSecrets& a = active();
  const std::lock_guard lock(a.mutex);
  return a.initial;
}

// The fallback account comes back when the last user is deleted: on a site with secrets of its
// own it must not open with a password that every copy of the program knows.
std::string fallback_password() {
  ActiveSecrets& a = active();
  const std::lock_guard lock(a.mutex);
  return a.from_site ? a.initial : std::string(generated::fallback_password);
}

std::string_view app_id() {
  return generated::app_id;
}

std::string_view builtin_enc_password() {
  return generated::enc_password;
}
std::string_view builtin_initial_password() {
  return generated::initial_password;
}

void use_site_secrets(std::string_view passphrase, std::string_view initial) {
  util::process_secret_filter().remember(passphrase);
  util::process_secret_filter().remember(initial);
  ActiveSecrets& a = active();
  const std::lock_guard lock(a.mutex);
  a.passphrase = passphrase;
  if (!initial.empty()) a.initial = initial;
  a.from_site = true;
}

bool site_secrets_in_use() {
  ActiveSecrets& a = active();
  const std::lock_guard lock(a.mutex);
  return a.from_site;
}

void use_builtin_secrets() {
  ActiveSecrets& a = active();
  const std::lock_guard lock(a.mutex);
  a.passphrase = generated::enc_password;
  a.initial = generated::initial_password;
  a.from_site = false;
}

}  // namespace varnock::config
