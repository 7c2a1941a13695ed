// Move-only owners of libcurl handles and the small helpers around them (internal to the
// connectors).
#pragma once

#include <curl/curl.h>

#include <memory>
#include <utility>

#include "connectors/errors.h"

namespace varnock::connectors {

// A text libcurl allocated (curl_easy_escape, curl_url_get).
struct CurlFree {
  void operator()(char* text) const noexcept { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlFree>;

// Sets one option of a Bot API session; a refusal means libcurl cannot do what the session needs.
template <typename Value>
void set_option(CURL* easy, CURLoption option, Value value) {
  if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
    throw TelegramError("The HTTPS client could not be set up for the Telegram Bot API.");
  }
}

class CurlEasy {
 public:
  CurlEasy() noexcept : easy_(curl_easy_init()) {}
  CurlEasy(CurlEasy&& other) noexcept : easy_(std::exchange(other.easy_, nullptr)) {}
  CurlEasy& operator=(CurlEasy&& other) noexcept {
    if (this != &other) {
      if (easy_) curl_easy_cleanup(easy_);
      easy_ = std::exchange(other.easy_, nullptr);
    }
    return *this;
  }
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;
  ~CurlEasy() {
    if (easy_) curl_easy_cleanup(easy_);
  }

  explicit operator bool() const noexcept { return easy_ != nullptr; }
  CURL* native() const noexcept { return easy_; }

 private:
  CURL* easy_;
};

// A list of request headers.
class CurlHeaders {
 public:
  CurlHeaders() noexcept = default;
  CurlHeaders(CurlHeaders&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
  CurlHeaders& operator=(CurlHeaders&& other) noexcept {
    if (this != &other) {
      curl_slist_free_all(list_);
      list_ = std::exchange(other.list_, nullptr);
    }
    return *this;
  }
  CurlHeaders(const CurlHeaders&) = delete;
  CurlHeaders& operator=(const CurlHeaders&) = delete;
  ~CurlHeaders() { curl_slist_free_all(list_); }

  // False when out of memory; the list is then unchanged.
  bool append(const char* header) noexcept {
    curl_slist* grown = curl_slist_append(list_, header);
    if (!grown) return false;
    list_ = grown;
    return true;
  }
  curl_slist* native() const noexcept { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// A multipart form (one sendDocument request).
class CurlMime {
 public:
  explicit CurlMime(CURL* easy) noexcept : mime_(curl_mime_init(easy)) {}
  CurlMime(CurlMime&& other) noexcept : mime_(std::exchange(other.mime_, nullptr)) {}
  CurlMime& operator=(CurlMime&& other) noexcept {
    if (this != &other) {
      curl_mime_free(mime_);
      mime_ = std::exchange(other.mime_, nullptr);
    }
    return *this;
  }
  CurlMime(const CurlMime&) = delete;
  CurlMime& operator=(const CurlMime&) = delete;
  ~CurlMime() { curl_mime_free(mime_); }

  explicit operator bool() const noexcept { return mime_ != nullptr; }
  curl_mime* native() const noexcept { return mime_; }

 private:
  curl_mime* mime_;
};

// A parsed URL (libcurl's own parser, the one the transfer will use).
class CurlUrl {
 public:
  CurlUrl() noexcept : url_(curl_url()) {}
  CurlUrl(CurlUrl&& other) noexcept : url_(std::exchange(other.url_, nullptr)) {}
  CurlUrl& operator=(CurlUrl&& other) noexcept {
    if (this != &other) {
      curl_url_cleanup(url_);
      url_ = std::exchange(other.url_, nullptr);
    }
    return *this;
  }
  CurlUrl(const CurlUrl&) = delete;
  CurlUrl& operator=(const CurlUrl&) = delete;
  ~CurlUrl() { curl_url_cleanup(url_); }

  explicit operator bool() const noexcept { return url_ != nullptr; }
  CURLU* native() const noexcept { return url_; }

 private:
  CURLU* url_;
};

}  // namespace varnock::connectors
