// The user and password in an address such as a proxy's, "[scheme://][user[:password]@]host...",
// read whole: user and password may hold "/", "@", ":", "%", "#" or Thai, encoded or not, so the
// user and password end at the LAST "@" of the text, and the user at the first ":" before it.
#pragma once

#include <string>
#include <string_view>

namespace varnock::util {

struct AddressParts {
  std::string_view scheme;    // "http://" as written, or empty
  bool has_userinfo = false;  // an "@" was found
  std::string_view user;      // as written (possibly percent-encoded)
  std::string_view password;  // as written; empty when the userinfo has no ":"
  std::string_view rest;      // what follows the last "@": host, port and anything after
};

// Views into `address`.
AddressParts split_address(std::string_view address);

// The address without "user[:password]@".
std::string address_without_userinfo(std::string_view address);

}  // namespace varnock::util
