// Percent-encoding of URL parts (RFC 3986), as the proxy setting, the Bot API path and the
// secret filter write and read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnock::util {

// Every byte but letters, digits, "-", ".", "_", "~" and those in `also_kept` as "%XX" (upper-case
// hex digits).
std::string percent_encode(std::string_view text, std::string_view also_kept = {});

// "%XX" read back as the byte it stands for; nullopt when a "%" is not followed by two hex digits.
std::optional<std::string> percent_decode(std::string_view text);

// As percent_decode, but a "%" that starts no valid "%XX" stands for itself: a password typed
// without encoding ("50%off") is read as typed.
std::string percent_decode_lenient(std::string_view text);

}  // namespace varnock::util
