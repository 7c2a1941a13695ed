#include "connectors/proxy_setting.h"

#include <algorithm>
#include <cctype>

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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string percent_encode(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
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
  std::string_view rest = text.substr(HTTP_SCHEME.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // The last "@" ends the credentials: a password may hold an "@" of its own.
  const std::size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view credentials = rest.substr(0, at);
    const std::size_t colon = credentials.find(':');
    auto user = percent_decode(credentials.substr(0, colon));
    auto password = percent_decode(colon == std::string_view::npos ? std::string_view{}
                                                                   : credentials.substr(colon + 1));
    if (!user || !password || user->empty()) return std::nullopt;
    setting.user = std::move(*user);
    setting.password = std::move(*password);
    rest = rest.substr(at + 1);
  }
  if (!is_host_and_port(rest)) return std::nullopt;
  setting.mode = ProxySetting::Mode::fixed;
  setting.address = std::string(HTTP_SCHEME) + std::string(rest);
  return setting;
}

ProxyFields split_proxy_setting(std::string_view setting) {
  const std::optional<ProxySetting> read = read_proxy_setting(setting);
  if (!read) return {std::string(strip_blanks(setting)), {}};
  if (read->mode != ProxySetting::Mode::fixed) return {std::string(strip_blanks(setting)), {}};
  if (read->user.empty()) return {read->address, {}};
  return {std::string(HTTP_SCHEME) + percent_encode(read->user) + "@" +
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
  return std::string(HTTP_SCHEME) + percent_encode(read->user) + ":" + percent_encode(password) +
         "@" + read->address.substr(HTTP_SCHEME.size());
}

}  // namespace varnock::connectors
