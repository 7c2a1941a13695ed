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

// True when the trimmed user name and password are a built-in account with the password it was
// created with ("tg" with the initial password, "admin" with the fallback one): known to whoever
// installed the program, so it must be replaced at this login.
bool must_choose_new_password(std::string_view typed_user, std::string_view typed_password);

// Gives every user entry named `user` whose password is `old_password` the password
// `new_password`; the number of entries changed.
int replace_password(nlohmann::ordered_json& cfg, std::string_view user,
                     std::string_view old_password, const std::string& new_password);

// True when `typed` is exactly the application passphrase (no trimming). The comparison takes
// the same time wherever the first difference lies.
bool passphrase_matches(std::string_view typed);

}  // namespace varnock::ui
