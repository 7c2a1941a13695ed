#include "util/url_userinfo.h"

namespace varnock::util {

AddressParts split_address(std::string_view address) {
  AddressParts parts;
  const std::size_t scheme_end = address.find("://");
  // A scheme holds no "@": "user@host://" is no scheme.
  const bool has_scheme = scheme_end != std::string_view::npos &&
                          address.substr(0, scheme_end).find('@') == std::string_view::npos;
  const std::size_t start = has_scheme ? scheme_end + 3 : 0;
  parts.scheme = address.substr(0, start);
  std::string_view after = address.substr(start);
  const std::size_t at = after.rfind('@');
  if (at == std::string_view::npos) {
    parts.rest = after;
    return parts;
  }
  parts.has_userinfo = true;
  const std::string_view userinfo = after.substr(0, at);
  const std::size_t colon = userinfo.find(':');
  parts.user = userinfo.substr(0, colon);
  if (colon != std::string_view::npos) parts.password = userinfo.substr(colon + 1);
  parts.rest = after.substr(at + 1);
  return parts;
}

std::string address_without_userinfo(std::string_view address) {
  const AddressParts parts = split_address(address);
  return std::string(parts.scheme) + std::string(parts.rest);
}

}  // namespace varnock::util
