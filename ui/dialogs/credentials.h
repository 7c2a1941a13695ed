// The checks behind the login window and the administrator access.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace varnock::ui {

// True when some object of the document's "users" array has a "username" equal to the trimmed
// `typed_user` and a "password" equal to the trimmed `typed_password`. Stored values are compared
// as stored (exact, code point by code point); an entry lacking either member never matches.
bool credentials_match(const nlohmann::ordered_json& cfg, std::string_view typed_user,
                       std::string_view typed_password);

// True when `typed` is exactly the application passphrase (no trimming). The comparison takes
// the same time wherever the first difference lies.
bool passphrase_matches(std::string_view typed);

}  // namespace varnock::ui
