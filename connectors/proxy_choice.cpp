#include "connectors/proxy_choice.h"

#include <array>
#include <cstdlib>

#include "connectors/bot_api_transport.h"
#include "connectors/errors.h"
#include "connectors/proxy_setting.h"
#include "connectors/system_network.h"

namespace varnock::connectors {
namespace {

std::optional<std::string> read_environment(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): nothing sets it
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The variables curl and Python's requests read, lower case first, in this order.
constexpr std::array<const char*, 4> HTTPS_VARIABLES = {"https_proxy", "HTTPS_PROXY", "all_proxy",
                                                        "ALL_PROXY"};
// curl reads no HTTP_PROXY: under CGI that name is set by a request header.
constexpr std::array<const char*, 3> HTTP_VARIABLES = {"http_proxy", "all_proxy", "ALL_PROXY"};
constexpr std::array<const char*, 2> NO_PROXY_VARIABLES = {"no_proxy", "NO_PROXY"};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view strip(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string setting_origin() {
  return "the setting \"" + std::string(PROXY_SETTING_NAME) + "\"";
}

std::optional<ProxyChoice> from_setting(std::string_view setting) {
  const std::optional<ProxySetting> read = read_proxy_setting(setting);
  if (!read) {
    throw TelegramError("The proxy setting (\"" + std::string(PROXY_SETTING_NAME) +
                        "\") is not valid: it must be empty (automatic), \"direct\", or "
                        "http://host:port, with an optional user:password@ before the host.");
  }
  switch (read->mode) {
    case ProxySetting::Mode::automatic:
      return std::nullopt;
    case ProxySetting::Mode::direct:
      return ProxyChoice{{}, {}, ProxySource::setting, setting_origin(), {}, {}};
    case ProxySetting::Mode::fixed:
      break;
  }
  return ProxyChoice{read->address,    read->address, ProxySource::setting,
                     setting_origin(), read->user,    read->password};
}

std::optional<ProxyChoice> from_environment(const UrlTarget& target, const EnvReader& env) {
  const auto read = [&env](const char* name) {
    std::optional<std::string> value = env ? env(name) : read_environment(name);
    if (value) value = std::string(strip(*value));
    return value && !value->empty() ? value : std::nullopt;
  };
  std::optional<std::string> proxy;
  const char* variable = nullptr;
  const auto look = [&](const auto& names) {
    for (const char* name : names) {
      if ((proxy = read(name))) {
        variable = name;
        return;
      }
    }
  };
  if (target.scheme == "http") {
    look(HTTP_VARIABLES);
  } else {
    look(HTTPS_VARIABLES);
  }
  if (!proxy) return std::nullopt;
  const std::string origin = "the environment variable " + std::string(variable);
  for (const char* name : NO_PROXY_VARIABLES) {
    if (const auto no_proxy = read(name)) {
      // Bypassed: the environment chose a direct connection.
      if (no_proxy_matches(target.host, *no_proxy))
        return ProxyChoice{{}, {}, ProxySource::environment, origin + " with " + name, {}, {}};
      break;
    }
  }
  return ProxyChoice{*proxy, without_credentials(*proxy), ProxySource::environment, origin, {}, {}};
}

}  // namespace

std::string without_credentials(std::string_view proxy) {
  const std::size_t scheme_end = proxy.find("://");
  const std::size_t start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::size_t path = proxy.find('/', start);
  const std::size_t at =
      proxy.substr(0, path == std::string_view::npos ? proxy.size() : path).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(proxy);
  return std::string(proxy.substr(0, start)) + std::string(proxy.substr(at + 1));
}

bool no_proxy_matches(std::string_view host, std::string_view no_proxy) {
  std::size_t pos = 0;
  while (pos <= no_proxy.size()) {
    std::size_t end = no_proxy.find_first_of(", \t", pos);
    if (end == std::string_view::npos) end = no_proxy.size();
    std::string entry = lower(no_proxy.substr(pos, end - pos));
    pos = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.starts_with("*.")) entry.erase(0, 2);
    if (entry.starts_with('.')) entry.erase(0, 1);
    // "host:port": the port is not looked at ("[::1]:80" and "::1" keep their own colons).
    if (const std::size_t colon = entry.rfind(':');
        colon != std::string::npos && entry.find(':') == colon) {
      entry.erase(colon);
    }
    if (entry.empty()) continue;
    if (host == entry) return true;
    if (host.size() > entry.size() && host.ends_with(entry) &&
        host[host.size() - entry.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

ProxyChoice choose_proxy(std::string_view target_url, std::string_view setting,
                         const EnvReader& env) {
  // Checked first, so that a faulty setting is reported whatever the address.
  std::optional<ProxyChoice> chosen = from_setting(setting);
  const UrlTarget target = url_target(target_url);
  if (is_loopback_host(target.host)) return {};
  if (chosen) return *chosen;
  if ((chosen = from_environment(target, env))) return *chosen;
  if (const auto system = system_proxy_for(std::string(target_url), target.host)) {
    return ProxyChoice{system->proxy,
                       without_credentials(system->proxy),
                       ProxySource::system,
                       system->origin,
                       {},
                       {}};
  }
  return {};
}

std::string through_proxy_text(const ProxyChoice& choice) {
  if (choice.proxy.empty()) return {};
  return " through the proxy " + choice.shown + " (from " + choice.origin + ")";
}

}  // namespace varnock::connectors
