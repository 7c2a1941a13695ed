/*
 * Compares typed login data with the "users" array of the configuration document and with the
 * built-in passwords from config. At a login, LoginDialog calls credentials_match first, then
 * must_choose_new_password, which looks at the typed pair and not at the document. When that is
 * true, replace_password edits the document in memory, and saving it is left to the caller. The
 * passphrase check guards the settings and does not read the document.
 */
#include "ui/dialogs/credentials.h"

#include <string>

#include "config/install_settings.h"
#include "util/text.h"

namespace varnock::ui {

namespace {

// A value of another JSON type is no match: a password stored as the number 1234 does not equal
// the typed text 1234. The type test has to come before get_ref, which throws on a mismatch.
bool member_equals(const nlohmann::ordered_json& entry, const char* name, const std::string& text) {
  const auto found = entry.find(name);
  return found != entry.end() && found->is_string() && found->get_ref<const std::string&>() == text;
}

// Examines every byte of the longer text whatever the content, so the time taken tells nothing
// about how much of a guess was right.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
  const std::size_t length = a.size() > b.size() ? a.size() : b.size();
  // Unequal lengths are noted here, because the shorter text is padded with 0 below and would
  // otherwise equal itself plus a trailing zero byte.
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

}  // namespace

bool credentials_match(const nlohmann::ordered_json& cfg, std::string_view typed_user,
                       std::string_view typed_password) {
  if (!cfg.is_object()) return false;
  const auto users = cfg.find("users");
  if (users == cfg.end() || !users->is_array()) return false;
  const std::string user = util::trim(typed_user);
  const std::string password = util::trim(typed_password);
  for (const auto& entry : *users) {
    if (entry.is_object() && member_equals(entry, "username", user) &&
        member_equals(entry, "password", password))
      return true;
  }
  return false;
}

bool must_choose_new_password(std::string_view typed_user, std::string_view typed_password) {
  const std::string user = util::trim(typed_user);
  const std::string password = util::trim(typed_password);
  return (user == "tg" && password == config::initial_password()) ||
         (user == "admin" && password == config::fallback_password());
}

// Unlike credentials_match, this compares its arguments untrimmed; LoginDialog trims both before
// the call.
int replace_password(nlohmann::ordered_json& cfg, std::string_view user,
                     std::string_view old_password, const std::string& new_password) {
  if (!cfg.is_object()) return 0;
  const auto users = cfg.find("users");
  if (users == cfg.end() || !users->is_array()) return 0;
  int changed = 0;
  for (auto& entry : *users) {
    if (entry.is_object() && member_equals(entry, "username", std::string(user)) &&
        member_equals(entry, "password", std::string(old_password))) {
      entry["password"] = new_password;
      ++changed;
    }
  }
  return changed;
}

bool passphrase_matches(std::string_view typed) {
  return equal_in_constant_time(typed, config::enc_password());
}

}  // namespace varnock::ui
