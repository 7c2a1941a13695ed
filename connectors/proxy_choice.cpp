#include "connectors/proxy_choice.h"

#include <array>
#include <cstdlib>

#include "connectors/bot_api_transport.h"
#include "connectors/errors.h"
#include "connectors/proxy_setting.h"
#include "connectors/system_network.h"
#include "util/ascii_text.h"
#include "util/percent_encoding.h"
#include "util/secret_filter.h"
#include "util/text.h"
#include "util/url_userinfo.h"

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

// A proxy address from the environment or the system, read whole: libcurl gets the address
// alone, and the user and password apart (decoded), so a password holding "/", "@" or ":" signs
// in as it is and no text libcurl writes about the proxy can quote it.
ProxyChoice proxy_from_address(std::string_view address, ProxySource source, std::string origin) {
  const util::AddressParts parts = util::split_address(address);
  ProxyChoice choice;
  choice.proxy = std::string(parts.scheme) + std::string(parts.rest);
  choice.shown = choice.proxy;
  choice.source = source;
  choice.origin = std::move(origin);
  if (parts.has_userinfo) {
    choice.user = util::percent_decode_lenient(parts.user);
    choice.password = util::percent_decode_lenient(parts.password);
    // As written; the filter adds the decoded and encoded forms.
    util::process_secret_filter().remember(parts.user);
    util::process_secret_filter().remember(parts.password);
  }
  return choice;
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
  util::process_secret_filter().remember(read->user);
  util::process_secret_filter().remember(read->password);
  return ProxyChoice{read->address,    read->address, ProxySource::setting,
                     setting_origin(), read->user,    read->password};
}

std::optional<ProxyChoice> from_environment(const UrlTarget& target, const EnvReader& env) {
  const auto read = [&env](const char* name) {
    std::optional<std::string> value = env ? env(name) : read_environment(name);
    if (value) value = util::trim(*value);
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
  return proxy_from_address(*proxy, ProxySource::environment, origin);
}

}  // namespace

std::string without_credentials(std::string_view proxy) {
  return util::address_without_userinfo(proxy);
}

bool no_proxy_matches(std::string_view host, std::string_view no_proxy) {
  std::size_t pos = 0;
  while (pos <= no_proxy.size()) {
    std::size_t end = no_proxy.find_first_of(", \t", pos);
    if (end == std::string_view::npos) end = no_proxy.size();
    std::string entry = util::ascii_lower(no_proxy.substr(pos, end - pos));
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
                         const EnvReader& env, const SystemLookup& system) {
  // Checked first, so that a faulty setting is reported whatever the address.
  std::optional<ProxyChoice> chosen = from_setting(setting);
  const UrlTarget target = url_target(target_url);
  if (is_loopback_host(target.host)) return {};
  if (chosen) return *chosen;
  if ((chosen = from_environment(target, env))) return *chosen;
  // The look-up sees the scheme and host alone: a proxy script is whatever the network serves,
  // and the path holds the bot token.
  const std::optional<SystemProxy> found =
      system ? system(target.origin, target.host) : system_proxy_for(target.origin, target.host);
  if (found) return proxy_from_address(found->proxy, ProxySource::system, found->origin);
  return {};
}

std::string through_proxy_text(const ProxyChoice& choice) {
  if (choice.proxy.empty()) return {};
  return " through the proxy " + choice.shown + " (from " + choice.origin + ")";
}

}  // namespace varnock::connectors
