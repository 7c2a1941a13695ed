// The user's Internet Options, as browsers, Office and Python's requests use them, read through
// WinHTTP; libcurl never reads them itself.
// libcurl's header brings winsock2.h, which must come before windows.h.
#include <curl/curl.h>
// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "connectors/system_network.h"
#include "util/wide_text.h"

namespace varnock::connectors {
namespace {

using Clock = std::chrono::steady_clock;

// WPAD and a PAC script may wait on the network; a delivery waits this long for the answer.
constexpr auto PAC_TIME_LIMIT = std::chrono::seconds(4);
// An answer is kept this long, so the chunks and the runs of one minute ask once.
constexpr auto CACHE_TIME = std::chrono::seconds(60);

constexpr std::string_view STATIC_ORIGIN = "Windows' Internet Options";
constexpr std::string_view SCRIPT_ORIGIN = "Windows' Internet Options (automatic configuration)";

struct GlobalText {
  void operator()(wchar_t* text) const noexcept {
    if (text != nullptr) GlobalFree(text);
  }
};
using OwnedText = std::unique_ptr<wchar_t, GlobalText>;

std::wstring text_of(const OwnedText& text) {
  return text ? std::wstring(text.get()) : std::wstring();
}

class Internet {
 public:
  explicit Internet(HINTERNET handle) noexcept : handle_(handle) {}
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  ~Internet() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  HINTERNET get() const noexcept { return handle_; }

 private:
  HINTERNET handle_;
};

struct UserSettings {
  bool auto_detect = false;
  std::wstring script_url;
  std::wstring proxy;
  std::wstring bypass;
};

std::optional<UserSettings> read_user_settings() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG raw{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&raw)) return std::nullopt;
  const OwnedText script(raw.lpszAutoConfigUrl), proxy(raw.lpszProxy), bypass(raw.lpszProxyBypass);
  return UserSettings{raw.fAutoDetect != FALSE, text_of(script), text_of(proxy), text_of(bypass)};
}

std::wstring lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

std::vector<std::wstring> split(const std::wstring& text, const wchar_t* separators) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// "*" stands for any run of characters, as in the Internet Options' exceptions.
bool wildcard_matches(std::wstring_view pattern, std::wstring_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == L'*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (wildcard_matches(pattern.substr(1), text.substr(skip))) return true;
    return false;
  }
  return !text.empty() && pattern.front() == text.front() &&
         wildcard_matches(pattern.substr(1), text.substr(1));
}

// The exceptions list: entries separated by ";" or blanks; "<local>" names every host without
// a dot.
bool bypassed(const std::wstring& host, const std::wstring& bypass_list) {
  for (std::wstring entry : split(lower(bypass_list), L"; \t\r\n")) {
    if (entry == L"<local>") {
      if (host.find(L'.') == std::wstring::npos) return true;
      continue;
    }
    if (const std::size_t scheme = entry.find(L"://"); scheme != std::wstring::npos)
      entry.erase(0, scheme + 3);
    if (wildcard_matches(entry, host)) return true;
  }
  return false;
}

// A proxy list: "host:port", or per scheme "http=a:80;https=b:443"; the https entry, else one
// for every scheme. Several entries mean fallbacks; the first is taken.
std::wstring proxy_for_https(const std::wstring& list) {
  std::wstring any;
  for (const std::wstring& entry : split(list, L"; \t")) {
    const std::size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos) {
      if (any.empty()) any = entry;
    } else if (lower(entry.substr(0, equals)) == L"https") {
      return entry.substr(equals + 1);
    }
  }
  return any;
}

// What the PAC script (or WPAD) says for "scheme://host[:port]/"; nullopt when it says nothing
// in time.
std::optional<std::wstring> ask_script(const std::wstring& url, const UserSettings& settings) {
  Internet session(WinHttpOpen(L"Varnock", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
  if (session.get() == nullptr) return std::nullopt;
  const int limit_ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(PAC_TIME_LIMIT).count());
  WinHttpSetTimeouts(session.get(), limit_ms, limit_ms, limit_ms, limit_ms);
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (!settings.script_url.empty()) {
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = settings.script_url.c_str();
  } else {
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  if (!WinHttpGetProxyForUrl(session.get(), url.c_str(), &options, &info)) return std::nullopt;
  const OwnedText proxy(info.lpszProxy), bypass(info.lpszProxyBypass);
  if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return std::wstring();  // DIRECT
  return proxy_for_https(text_of(proxy));
}

// ask_script on a thread of its own, waited for at most PAC_TIME_LIMIT: WPAD's name look-ups
// are not bound by the session's time-outs. A late answer is dropped with its thread.
std::optional<std::wstring> ask_script_in_time(const std::wstring& url,
                                               const UserSettings& settings) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::optional<std::wstring> answer;
  };
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([shared, url, settings] {
      std::optional<std::wstring> answer = ask_script(url, settings);
      const std::lock_guard lock(shared->mutex);
      shared->answer = std::move(answer);
      shared->done = true;
      shared->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  std::unique_lock lock(shared->mutex);
  if (!shared->done_cv.wait_for(lock, PAC_TIME_LIMIT, [&] { return shared->done; }))
    return std::nullopt;
  return shared->answer;
}

std::optional<SystemProxy> look_up(const std::string& origin, const std::string& host) {
  const std::optional<UserSettings> settings = read_user_settings();
  if (!settings) return std::nullopt;
  const std::wstring wide_host = util::to_wide(host);
  if (settings->auto_detect || !settings->script_url.empty()) {
    if (const auto answer = ask_script_in_time(util::to_wide(origin), *settings)) {
      if (answer->empty()) return std::nullopt;
      return SystemProxy{util::from_wide(*answer), std::string(SCRIPT_ORIGIN)};
    }
    // No script answered: the static proxy below still applies, as in Windows itself.
  }
  if (settings->proxy.empty() || bypassed(wide_host, settings->bypass)) return std::nullopt;
  const std::wstring proxy = proxy_for_https(settings->proxy);
  if (proxy.empty()) return std::nullopt;
  return SystemProxy{util::from_wide(proxy), std::string(STATIC_ORIGIN)};
}

// Keyed by "scheme://host[:port]/": every bot and every run to one host share one look-up.
struct CachedAnswer {
  std::string origin;
  Clock::time_point until{};
  std::optional<SystemProxy> proxy;
};

// The one answer kept for the whole process.
std::mutex cache_mutex;
CachedAnswer cached;

}  // namespace

void forget_system_proxy() {
  const std::lock_guard lock(cache_mutex);
  cached = {};
}

std::optional<SystemProxy> system_proxy_for(const std::string& origin, const std::string& host) {
  auto& mutex = cache_mutex;
  {
    const std::lock_guard lock(mutex);
    if (cached.origin == origin && Clock::now() < cached.until) return cached.proxy;
  }
  // Looked up outside the lock: runs starting together may each ask, none waits on another.
  std::optional<SystemProxy> proxy = look_up(origin, host);
  const std::lock_guard lock(mutex);
  cached = CachedAnswer{origin, Clock::now() + CACHE_TIME, proxy};
  return proxy;
}

long system_ssl_options() {
  return CURLSSLOPT_REVOKE_BEST_EFFORT;
}

bool proxy_sign_in_as_system_user() {
  return true;
}

}  // namespace varnock::connectors
