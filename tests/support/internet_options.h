// The current user's Internet Options proxy settings, written for a test and put back after it.
// Windows keeps them in the binary value DefaultConnectionSettings, which WinHTTP (Wine's too)
// reads; other systems have none.
#pragma once

#include <memory>
#include <string>

namespace varnock::test {

struct InternetOptions {
  bool auto_detect = false;
  std::string proxy;       // "host:port" or "http=a:80;https=b:443"; empty = none
  std::string bypass;      // exceptions, ";"-separated, "<local>" included
  std::string script_url;  // a PAC address; empty = none
};

class ScopedInternetOptions {
 public:
  // Throws std::runtime_error when they cannot be written.
  explicit ScopedInternetOptions(const InternetOptions& options);
  ~ScopedInternetOptions();
  ScopedInternetOptions(const ScopedInternetOptions&) = delete;
  ScopedInternetOptions& operator=(const ScopedInternetOptions&) = delete;

  // Whether this system has Internet Options at all.
  static bool supported();

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace varnock::test
