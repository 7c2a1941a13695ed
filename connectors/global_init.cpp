#include "connectors/global_init.h"

#include <curl/curl.h>
#include <mysql.h>

#include <csignal>
#include <mutex>
#include <stdexcept>

namespace varnock::connectors {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (mysql_library_init(0, nullptr, nullptr) != 0) {
      throw std::runtime_error("The MySQL client library could not be initialised.");
    }
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("The HTTPS client library could not be initialised.");
    }
#ifdef SIGPIPE
    // libcurl runs with CURLOPT_NOSIGNAL and the MySQL client writes to sockets too.
    std::signal(SIGPIPE, SIG_IGN);
#endif
  });
}

}  // namespace varnock::connectors
