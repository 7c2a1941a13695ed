#include "connectors/proxy_setting.h"

#include <algorithm>
#include <cctype>

#include "util/percent_encoding.h"
#include "util/url_userinfo.h"

namespace varnock::connectors {
namespace {

constexpr std::string_view HTTP_SCHEME = "http://";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view strip_blanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// "host:port", host a name, an IPv4 address or a bracketed IPv6 address; port 1-65535.
bool is_host_and_port(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  unsigned number = 0;
  for (const char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number == 0 || number > 65535) return false;
  if (host.front() == '[') {
    return host.size() > 2 && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
             return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
           });
  }
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
  });
}

}  // namespace

std::optional<ProxySetting> read_proxy_setting(std::string_view text) {
  text = strip_blanks(text);
  ProxySetting setting;
  if (text.empty()) return setting;
  if (equals_ignoring_case(text, PROXY_DIRECT)) {
    setting.mode = ProxySetting::Mode::direct;
    return setting;
  }
  if (text.size() <= HTTP_SCHEME.size() ||
      !equals_ignoring_case(text.substr(0, HTTP_SCHEME.size()), HTTP_SCHEME)) {
    return std::nullopt;
  }
  // Read whole: the last "@" ends the credentials, which may hold "/", "@", "#" of their own.
  const util::AddressParts parts = util::split_address(text);
  std::string_view rest = parts.rest;
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (parts.has_userinfo) {
    // Percent-encoded or typed as is: a "%" that starts no "%XX" stands for itself.
    setting.user = util::percent_decode_lenient(parts.user);
    setting.password = util::percent_decode_lenient(parts.password);
    if (setting.user.empty()) return std::nullopt;
  }
  if (!is_host_and_port(rest)) return std::nullopt;
  setting.mode = ProxySetting::Mode::fixed;
  setting.address = std::string(HTTP_SCHEME) + std::string(rest);
  return setting;
}

ProxyFields split_proxy_setting(std::string_view setting) {
  setting = strip_blanks(setting);
  const std::optional<ProxySetting> read = read_proxy_setting(setting);
  if (!read) {
    // Never shown raw: the address field is not masked. The password goes to its masked field,
    // so a corrected address keeps it.
    const util::AddressParts parts = util::split_address(setting);
    if (!parts.has_userinfo) return {std::string(setting), {}, true};
    return {std::string(parts.scheme) + std::string(parts.user) + "@" + std::string(parts.rest),
            util::percent_decode_lenient(parts.password), true};
  }
  if (read->mode != ProxySetting::Mode::fixed) return {std::string(setting), {}};
  if (read->user.empty()) return {read->address, {}};
  return {std::string(HTTP_SCHEME) + util::percent_encode(read->user) + "@" +
              read->address.substr(HTTP_SCHEME.size()),
          read->password};
}

std::optional<std::string> join_proxy_setting(std::string_view address, std::string_view password) {
  address = strip_blanks(address);
  const std::optional<ProxySetting> read = read_proxy_setting(address);
  if (!read) return std::nullopt;
  if (password.empty()) return std::string(address);
  if (read->mode != ProxySetting::Mode::fixed || read->user.empty() || !read->password.empty())
    return std::nullopt;
  return std::string(HTTP_SCHEME) + util::percent_encode(read->user) + ":" +
         util::percent_encode(password) + "@" + read->address.substr(HTTP_SCHEME.size());
}

}  // namespace varnock::connectors
