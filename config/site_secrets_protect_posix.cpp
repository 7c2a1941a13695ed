// POSIX: the store's protection is its mode (0600, its owner alone). The bytes are scrambled as a
// sealed string besides, so that the passphrase never stands in a file as plain text (a search of
// the disk, a backup listing); this is no protection against the owner.
#include "config/install_settings.h"
#include "config/sealing.h"
#include "config/site_secrets.h"

namespace varnock::config {

std::string protect_secret_bytes(std::string_view plain) {
  return std::string(SEALED_PREFIX) +
         base64_encode(_xor_bytes(plain, _kdf(builtin_enc_password())));
}

std::optional<std::string> unprotect_secret_bytes(std::string_view stored) {
  if (!stored.starts_with(SEALED_PREFIX)) return std::nullopt;
  std::optional<std::string> bytes = lenient_base64_decode(stored.substr(SEALED_PREFIX.size()));
  if (!bytes) return std::nullopt;
  return _xor_bytes(*bytes, _kdf(builtin_enc_password()));
}

}  // namespace varnock::config
