// The program's own proxy setting, the document's top-level "telegram_proxy": empty text (or
// absent) = automatic, "direct", or "http://[user[:password]@]host:port". User and password are
// percent-encoded in the text, so any character can stand in them; typed as they are, they are
// read whole too: the last "@" ends them, and a "%" that starts no "%XX" stands for itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnock::connectors {

inline constexpr std::string_view PROXY_SETTING_NAME = "telegram_proxy";
inline constexpr std::string_view PROXY_DIRECT = "direct";

struct ProxySetting {
  enum class Mode { automatic, direct, fixed };
  Mode mode = Mode::automatic;
  std::string address;   // "http://host:port", never with credentials
  std::string user;      // decoded
  std::string password;  // decoded
};

// nullopt when the text is none of the three forms. Blanks around the text are ignored.
std::optional<ProxySetting> read_proxy_setting(std::string_view text);

// The setting split for the settings dialog: the address as typed, with the user but without the
// password ("http://user@host:port"), and the password apart, decoded, for a masked field. A
// setting that is not valid is split the same way (the last "@" ends the password), so its
// password is never shown in the address field, and `not_valid` says so.
struct ProxyFields {
  std::string address;
  std::string password;
  bool not_valid = false;
};
ProxyFields split_proxy_setting(std::string_view setting);

// The setting from the dialog's two fields: the password is percent-encoded and put after the
// user. nullopt when the address is not a valid setting, or a password is given without a user.
std::optional<std::string> join_proxy_setting(std::string_view address, std::string_view password);

}  // namespace varnock::connectors
