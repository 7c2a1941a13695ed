/*
 * Seals and opens the secret members of a configuration: a text is XORed with the SHA-256 digest
 * of the passphrase, written as Base64 and put behind SEALED_PREFIX. Sealing and opening go
 * through the same walk, so they reach the same members. A text that cannot be opened stays in
 * place; for a Document it is also noted in kept_sealed, which the next sealing consults to write
 * it back unchanged. Secrets are made known to the filter while they are in clear: before sealing
 * on a save, after opening on a Document's load.
 */
#include "config/sealing.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "config/failure_settings.h"
#include "config/install_settings.h"
#include "config/known_secrets.h"
#include "util/digest.h"
#include "util/utf8.h"

namespace varnock::config {

namespace {

// The alphabet value of a Base64 character, or -1.
int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Line breaks, spaces, "-" and "_" end here, and the decoder skips them.
  return -1;
}

// Calls fn(object, member) for each secret member, in the fixed order. `records` holds the job
// records when the document keeps them apart from its root.
template <class Fn>
void walk_secrets(Json& root, std::vector<JobRecord>* records, Fn&& fn) {
  if (!root.is_object()) return;
  if (auto db = root.find("db"); db != root.end() && db->is_object()) {
    // fn is called whether or not the member exists. Sealing and opening then add a missing one as
    // empty text, while opens_as_text passes over it.
    for (const char* member : {"user", "password", "database"}) fn(*db, member);
  }
  if (auto tg = root.find("telegram"); tg != root.end() && tg->is_object()) fn(*tg, "bot_token");
  auto each_object = [&fn](Json& array, const char* member) {
    for (Json& element : array)
      if (element.is_object()) fn(element, member);
  };
  if (auto list = root.find("telegram_list"); list != root.end() && list->is_array())
    each_object(*list, "bot_token");
  if (records != nullptr) {
    for (const JobRecord& record : *records)
      if (record && record->is_object()) fn(*record, "bot_token");
  } else if (auto jobs = root.find("jobs"); jobs != root.end() && jobs->is_array()) {
    each_object(*jobs, "bot_token");
  }
  if (auto users = root.find("users"); users != root.end() && users->is_array())
    each_object(*users, "password");
  // The proxy setting may hold a password. Visited only when present: absent means automatic,
  // and no document gains the member by being saved.
  if (root.contains("telegram_proxy")) fn(root, "telegram_proxy");
  // Like "telegram"'s; the member is never added, and a value of another shape is passed over.
  if (auto alert = root.find(ALERT_TARGET); alert != root.end() && alert->is_object())
    fn(*alert, "bot_token");
}

// The result refers into the object or to the static text. It stays valid while a caller assigns
// object[member]: an existing member does not move, and for a missing one the static text is read.
const Json& member_or_empty_text(const Json& object, const char* member) {
  static const Json empty_text = "";
  auto it = object.find(member);
  return it == object.end() ? empty_text : *it;
}

// `broken` means the Base64 cannot be decoded, whatever the key; `not_utf8_text` depends on the
// key and suggests another passphrase.
enum class Opening { opened, broken, not_utf8_text };

// _dec_str with the reason of a failure.
Opening open_sealed(const Json& value, const SealingKey& key, Json& plain) {
  if (!value.is_string()) {
    plain = value;
    return Opening::opened;
  }
  const auto& text = value.get_ref<const std::string&>();
  // Text without the prefix counts as opened and is taken as it stands, so a password typed into
  // the file in clear still loads.
  if (!std::string_view(text).starts_with(SEALED_PREFIX)) {
    plain = value;
    return Opening::opened;
  }
  std::optional<std::string> raw =
      lenient_base64_decode(std::string_view(text).substr(SEALED_PREFIX.size()));
  if (!raw) return Opening::broken;
  std::string bytes = _xor_bytes(*raw, key);
  // The XOR yields bytes under any key, so this check is the only sign of a wrong one here. It
  // also keeps out text on which dump_config_text would throw.
  if (!util::is_valid_utf8(bytes)) return Opening::not_utf8_text;
  plain = std::move(bytes);
  return Opening::opened;
}

void seal_walk(Json& root, std::vector<JobRecord>* records, const SealingKey& key,
               const KeptSealed* kept) {
  walk_secrets(root, records, [&key, kept](Json& object, const char* member) {
    const Json& value = member_or_empty_text(object, member);
    // `kept` holds sealed texts that an earlier opening had to leave. _enc_str does not look for
    // the prefix, so without this test they would be sealed a second time.
    if (kept != nullptr && value.is_string() &&
        kept->contains(value.get_ref<const std::string&>())) {
      object[member] = value;  // as read, so never sealed twice
      return;
    }
    object[member] = _enc_str(value, key);
  });
}

void unseal_walk(Json& root, std::vector<JobRecord>* records, const SealingKey& key,
                 UnsealFailures& failures) {
  walk_secrets(root, records, [&key, &failures](Json& object, const char* member) {
    const Json& value = member_or_empty_text(object, member);
    Json plain;
    switch (open_sealed(value, key, plain)) {
      case Opening::opened:
        object[member] = std::move(plain);
        return;
      case Opening::broken:
        ++failures.broken;
        break;
      case Opening::not_utf8_text:
        ++failures.not_utf8_text;
        break;
    }
    // Reached only after a failure, which only a string can cause, so get<std::string> cannot
    // throw a type error. The member still holds its sealed text.
    failures.texts.insert(value.get<std::string>());
  });
}

// A tab may stand in a password; no other control character comes from typing.
bool has_control_character(std::string_view text) {
  // Without the cast, bytes of multi-byte UTF-8 characters could be negative and count as below
  // 0x20.
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

}  // namespace

// Tries a key without changing cfg; the copy is there because walk_secrets needs a document it may
// modify. The test for control characters is stricter than open_sealed's and catches wrong keys
// whose result happens to be valid UTF-8. A document with nothing sealed gives true.
bool opens_as_text(const Json& cfg, const SealingKey& key) {
  Json copy = cfg;
  bool all_text = true;
  walk_secrets(copy, nullptr, [&key, &all_text](Json& object, const char* member) {
    const auto found = object.find(member);
    if (found == object.end() || !found->is_string()) return;
    const std::string_view text = found->get_ref<const std::string&>();
    if (!text.starts_with(SEALED_PREFIX)) return;
    // Broken Base64 opens under no passphrase: it tells nothing about which one is right.
    const std::optional<std::string> raw = lenient_base64_decode(text.substr(SEALED_PREFIX.size()));
    if (!raw) return;
    const std::string bytes = _xor_bytes(*raw, key);
    if (!util::is_valid_utf8(bytes) || has_control_character(bytes)) all_text = false;
  });
  return all_text;
}

SealingKey _kdf(std::string_view passphrase) {
  const std::vector<unsigned char> digest = util::digest_of(util::DigestKind::sha256, passphrase);
  SealingKey key{};
  // Checked before the copy: a longer digest would run past the key, and a shorter or empty one
  // would leave zero bytes in it.
  if (digest.size() != key.size()) throw std::runtime_error("SHA-256 is not available");
  std::copy(digest.begin(), digest.end(), key.begin());
  return key;
}

// Reads the passphrase afresh on each call, so a change made by use_site_secrets counts from the
// next call on.
SealingKey _kdf() {
  return _kdf(enc_password());
}

// XOR undoes itself, so the same call seals and opens: 0x41 with key byte 0x0f gives 0x4e, and
// 0x4e with 0x0f gives 0x41 again. The key repeats, so with 32 bytes data byte 32 meets key[0]. An
// empty key returns early because i % 0 is undefined.
std::string _xor_bytes(std::string_view data, std::span<const unsigned char> key) {
  std::string out(data);
  if (key.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ key[i % key.size()]);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(4 * ((bytes.size() + 2) / 3));
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    // A short last group is filled with zero bits, and n decides how many characters are real.
    // "Hi" has n = 2 and group 0x486900, whose sextets 18, 6 and 36 give "SGk"; k = 3 exceeds n
    // and gives "=".
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? alphabet[(group >> (18 - 6 * k)) & 0x3f] : '=';
  }
  return out;
}

std::optional<std::string> lenient_base64_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  int group = 0;      // alphabet characters of the current group taken so far (0..3)
  int pads = 0;       // "=" seen since the last alphabet character
  unsigned left = 0;  // bits of the current group not yet written out
  // The whole text is checked first, so a byte beyond ASCII fails even after the padding where
  // decoding would have stopped.
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80) return std::nullopt;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '=') {
      // Two characters are finished by two "=", three by one; text after that is ignored.
      if (group >= 2 && group + ++pads >= 4) return out;
      continue;
    }
    const int v = base64_value(c);
    if (v < 0) continue;
    // Padding counts only when unbroken: in "SG=k=" the first "=" is forgotten at "k", and the
    // second completes "Hi".
    pads = 0;
    // Each step writes the byte that is now complete and keeps the spare low bits. For "SGk=", 18
    // and 6 give 0x48 with 6 left, then 36 gives 6 << 4 | 9 = 0x69, and "=" ends the group.
    switch (group) {
      case 0:
        left = static_cast<unsigned>(v);
        group = 1;
        break;
      case 1:
        out.push_back(static_cast<char>((left << 2) | (static_cast<unsigned>(v) >> 4)));
        left = static_cast<unsigned>(v) & 0x0F;
        group = 2;
        break;
      case 2:
        out.push_back(static_cast<char>((left << 4) | (static_cast<unsigned>(v) >> 2)));
        left = static_cast<unsigned>(v) & 0x03;
        group = 3;
        break;
      default:
        out.push_back(static_cast<char>((left << 6) | static_cast<unsigned>(v)));
        left = 0;
        group = 0;
        break;
    }
  }
  // An unfinished group is a failure, so "SGk" without its "=" is refused, while empty text
  // decodes to empty text.
  if (group != 0) return std::nullopt;
  return out;
}

Json _enc_str(const Json& value, const SealingKey& key) {
  if (!value.is_string()) return value;
  const auto& text = value.get_ref<const std::string&>();
  // Empty text gets no prefix, so an unset secret remains visibly empty in the file.
  if (text.empty()) return value;
  std::string sealed(SEALED_PREFIX);
  sealed += base64_encode(_xor_bytes(text, key));
  return sealed;
}

Json _enc_str(const Json& value) {
  return _enc_str(value, _kdf());
}

// nullopt means failure only; a JSON null comes back as a Json holding null.
std::optional<Json> _dec_str(const Json& value, const SealingKey& key) {
  Json plain;
  if (open_sealed(value, key, plain) != Opening::opened) return std::nullopt;
  return plain;
}

std::optional<Json> _dec_str(const Json& value) {
  return _dec_str(value, _kdf());
}

Json _encrypt_cfg_for_disk(const Json& cfg, const SealingKey& key, const KeptSealed* kept) {
  // Every save passes here with the secrets in clear.
  make_secrets_known(cfg, nullptr);
  // Only the copy is sealed; the caller's document stays in clear.
  Json copy = cfg;
  seal_walk(copy, nullptr, key, kept);
  if (copy.is_object()) copy["__enc__"] = true;
  return copy;
}

Json _encrypt_cfg_for_disk(const Json& cfg) {
  return _encrypt_cfg_for_disk(cfg, _kdf());
}

Document _encrypt_cfg_for_disk(const Document& cfg, const SealingKey& key) {
  // The jobs are reached through the "jobs" member of the one Json here, hence no separate
  // records.
  return Document(_encrypt_cfg_for_disk(cfg.to_json(), key, &cfg.file_notes().kept_sealed));
}

Document _encrypt_cfg_for_disk(const Document& cfg) {
  return _encrypt_cfg_for_disk(cfg, _kdf());
}

// Opens in place and returns the same object. Failed texts are reported only through `failures`,
// which is overwritten; a caller that drops them has nothing to pass as `kept` when sealing again.
Json& _decrypt_cfg_in_memory(Json& cfg, const SealingKey& key, UnsealFailures* failures) {
  UnsealFailures found;
  unseal_walk(cfg, nullptr, key, found);
  if (failures != nullptr) *failures = std::move(found);
  return cfg;
}

Json& _decrypt_cfg_in_memory(Json& cfg) {
  return _decrypt_cfg_in_memory(cfg, _kdf());
}

Document& _decrypt_cfg_in_memory(Document& cfg, const SealingKey& key, UnsealFailures* failures) {
  UnsealFailures found;
  unseal_walk(cfg.root(), cfg.has_jobs_array() ? &cfg.jobs() : nullptr, key, found);
  // Must come before `found` is moved from below. The texts are added to those noted earlier, not
  // put in their place.
  cfg.file_notes().kept_sealed.insert(found.texts.begin(), found.texts.end());
  // Runs after the opening because values still sealed are skipped.
  make_secrets_known(cfg.root(), cfg.has_jobs_array() ? &cfg.jobs() : nullptr);
  if (failures != nullptr) *failures = std::move(found);
  return cfg;
}

Document& _decrypt_cfg_in_memory(Document& cfg) {
  return _decrypt_cfg_in_memory(cfg, _kdf());
}

}  // namespace varnock::config
