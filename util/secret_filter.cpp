#include "util/secret_filter.h"

#include <algorithm>
#include <mutex>

#include "util/ascii_text.h"
#include "util/percent_encoding.h"

namespace varnock::util {
namespace {

// The spellings a URL or a library's text may give the secret: as given, percent-encoded with
// upper- or lower-case digits, with ":" kept (the Bot API path), and decoded when the secret is
// itself an encoded text (a proxy address's userinfo).
std::vector<std::string> forms_of(std::string_view secret) {
  std::vector<std::string> forms{std::string(secret), percent_encode(secret),
                                 percent_encode(secret, ":"), percent_decode_lenient(secret)};
  // Lower-case hex digits: the unreserved characters left in the text are compared as they are.
  std::string lower = percent_encode(secret);
  for (std::size_t at = lower.find('%'); at != std::string::npos; at = lower.find('%', at + 1)) {
    lower.replace(at + 1, 2, ascii_lower(lower.substr(at + 1, 2)));
  }
  forms.push_back(std::move(lower));
  return forms;
}

}  // namespace

void SecretFilter::remember(std::string_view secret) {
  if (secret.size() < MIN_SECRET_BYTES) return;
  std::vector<std::string> forms = forms_of(secret);
  const std::unique_lock lock(mutex_);
  for (std::string& form : forms) {
    if (form.size() < MIN_SECRET_BYTES || forms_.size() >= MAX_FORMS) continue;
    if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) continue;
    const auto place =
        std::find_if(forms_.begin(), forms_.end(),
                     [&form](const std::string& known) { return known.size() < form.size(); });
    forms_.insert(place, std::move(form));
  }
}

std::string SecretFilter::scrub(std::string_view text) const {
  std::string out(text);
  const std::shared_lock lock(mutex_);
  for (const std::string& form : forms_) {
    if (form.size() <= out.size()) replace_all(out, form, MASK);
  }
  return out;
}

SecretFilter& process_secret_filter() {
  // Never destroyed while the program runs: the program ends with _Exit, past static
  // destructors, so no job thread can meet a filter that is gone.
  static SecretFilter filter;
  return filter;
}

}  // namespace varnock::util
