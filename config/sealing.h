// Sealed strings: the secret members of the configuration document are stored as "enc$" followed
// by the standard Base64 of their UTF-8 bytes combined with the sealing key by exclusive-or. This
// keeps the file from showing secrets at a glance; it is a scrambling, not encryption.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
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
// unchanged. nullopt when the sealed text cannot be unsealed: a character outside ASCII, Base64
// ending in an unfinished group, or bytes that are not UTF-8 text. Sealing never makes the last
// from text, so such bytes were sealed under another passphrase or altered since; dropping the
// bytes that are not UTF-8 would give a value that was never stored.
std::optional<Json> _dec_str(const Json& value, const SealingKey& key);
std::optional<Json> _dec_str(const Json& value);

// Sealed texts that loading could not unseal (FileNotes::kept_sealed).
using KeptSealed = std::set<std::string, std::less<>>;

// A deep copy with every secret member sealed (an absent one as empty text) and "__enc__" true. A
// member whose text is one of `kept` is a sealed text that could not be unsealed: it is written
// back as it is, never sealed a second time. A Document passes its own FileNotes::kept_sealed.
Json _encrypt_cfg_for_disk(const Json& cfg, const SealingKey& key,
                           const KeptSealed* kept = nullptr);
Json _encrypt_cfg_for_disk(const Json& cfg);
Document _encrypt_cfg_for_disk(const Document& cfg, const SealingKey& key);
Document _encrypt_cfg_for_disk(const Document& cfg);

// True when every secret member of `cfg` that is a sealed string with readable Base64 opens under
// `key` into UTF-8 text without control characters (a tab aside). Under another passphrase the
// bytes come out scrambled: a member of a few characters already fails this test almost always, so
// a document that passes was sealed under `key`.
bool opens_as_text(const Json& cfg, const SealingKey& key);

// What an unsealing walk left as read.
struct UnsealFailures {
  KeptSealed texts;               // the sealed texts that stay as read
  std::size_t broken = 0;         // not Base64 text: a character outside ASCII, an unfinished group
  std::size_t not_utf8_text = 0;  // Base64 whose unsealed bytes are not UTF-8 text
};

// Unseals the secret members in place, in the fixed order, each on its own: a value that cannot be
// unsealed stays as read (and is recorded in `failures`), and the walk goes on with the next. A
// Document also records those texts in its FileNotes::kept_sealed, so its saves write them back
// unchanged.
Json& _decrypt_cfg_in_memory(Json& cfg, const SealingKey& key, UnsealFailures* failures = nullptr);
Json& _decrypt_cfg_in_memory(Json& cfg);
Document& _decrypt_cfg_in_memory(Document& cfg, const SealingKey& key,
                                 UnsealFailures* failures = nullptr);
Document& _decrypt_cfg_in_memory(Document& cfg);

}  // namespace varnock::config
