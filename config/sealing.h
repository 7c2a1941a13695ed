// Sealed strings: the secret members of the configuration document are stored as "enc$" followed
// by the standard Base64 of their UTF-8 bytes combined with the sealing key by exclusive-or. This
// keeps the file from showing secrets at a glance; it is a scrambling, not encryption.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/document.h"

namespace varnock::config {

using SealingKey = std::array<unsigned char, 32>;

inline constexpr std::string_view SEALED_PREFIX = "enc$";

// The SHA-256 digest of the application passphrase (or of the given passphrase).
SealingKey _kdf();
SealingKey _kdf(std::string_view passphrase);

// Byte i of `data` exclusive-or byte (i mod key length) of `key`; an empty key changes nothing.
std::string _xor_bytes(std::string_view data, std::span<const unsigned char> key);

// Standard Base64 with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);

// Lenient Base64 reading: characters outside the alphabet are skipped, a group of two or three
// characters is finished by "=" (other "=" are skipped, text after the finishing "=" is ignored).
// Fails (nullopt) when the characters end in an unfinished group or a byte is outside ASCII.
std::optional<std::string> lenient_base64_decode(std::string_view text);

// Seals one value: empty text and values that are not text come back unchanged; any other text,
// one that already begins with "enc$" included, comes back as a sealed string.
Json _enc_str(const Json& value, const SealingKey& key);
Json _enc_str(const Json& value);

// Unseals one value: values that are not text and texts without the "enc$" prefix come back
// unchanged. The unsealed bytes are read as UTF-8 with invalid sequences dropped. nullopt when the
// sealed text cannot be unsealed.
std::optional<Json> _dec_str(const Json& value, const SealingKey& key);
std::optional<Json> _dec_str(const Json& value);

// A deep copy with every secret member sealed (an absent one as empty text) and "__enc__" true.
Json _encrypt_cfg_for_disk(const Json& cfg, const SealingKey& key);
Json _encrypt_cfg_for_disk(const Json& cfg);
Document _encrypt_cfg_for_disk(const Document& cfg, const SealingKey& key);
Document _encrypt_cfg_for_disk(const Document& cfg);

// Unseals the secret members in place, in the fixed order; the walk stops silently at the first
// value that cannot be unsealed, which stays as read together with every secret member after it.
Json& _decrypt_cfg_in_memory(Json& cfg, const SealingKey& key);
Json& _decrypt_cfg_in_memory(Json& cfg);
Document& _decrypt_cfg_in_memory(Document& cfg, const SealingKey& key);
Document& _decrypt_cfg_in_memory(Document& cfg);

}  // namespace varnock::config
