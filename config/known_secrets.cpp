/*
 * Walks a configuration tree and hands the secrets found in clear to the process-wide secret
 * filter, beginning with the passphrase in use, which is registered even when the root is not an
 * object. Members that are absent, not strings or still sealed are passed over, so a document of
 * which only some values could be opened may be given. The document itself is not changed.
 */
#include "config/known_secrets.h"

#include <string_view>

#include "config/failure_settings.h"
#include "config/install_settings.h"
#include "config/sealing.h"
#include "util/secret_filter.h"
#include "util/url_userinfo.h"

namespace varnock::config {
namespace {

void remember(const Json& object, const char* member) {
  if (!object.is_object()) return;
  const auto found = object.find(member);
  if (found == object.end() || !found->is_string()) return;
  const std::string_view text = found->get_ref<const std::string&>();
  if (text.starts_with(SEALED_PREFIX)) return;
  util::process_secret_filter().remember(text);
}

void remember_each(const Json& root, const char* array, const char* member) {
  const auto found = root.find(array);
  if (found == root.end() || !found->is_array()) return;
  for (const Json& element : *found) remember(element, member);
}

}  // namespace

void make_secrets_known(const Json& root, const std::vector<JobRecord>* records) {
  util::SecretFilter& filter = util::process_secret_filter();
  filter.remember(enc_password());
  if (!root.is_object()) return;
  if (const auto db = root.find("db"); db != root.end()) remember(*db, "password");
  if (const auto telegram = root.find("telegram"); telegram != root.end())
    remember(*telegram, "bot_token");
  remember_each(root, "telegram_list", "bot_token");
  if (const Json* alert = alert_target_setting(root)) remember(*alert, "bot_token");
  // Records held apart take the place of the root's "jobs" array: just one of the two is walked.
  if (records != nullptr) {
    for (const JobRecord& record : *records)
      if (record) remember(*record, "bot_token");
  } else {
    remember_each(root, "jobs", "bot_token");
  }
  if (const auto proxy = root.find("telegram_proxy"); proxy != root.end() && proxy->is_string()) {
    // The setting is an address, so only the user and password cut out of it are registered, not
    // the whole text.
    const std::string_view setting = proxy->get_ref<const std::string&>();
    if (!setting.starts_with(SEALED_PREFIX)) {
      const util::AddressParts parts = util::split_address(setting);
      filter.remember(parts.user);
      filter.remember(parts.password);
    }
  }
}

}  // namespace varnock::config
