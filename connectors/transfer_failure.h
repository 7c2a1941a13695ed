// A failed transfer to the Bot API in words an operator can act on: which step failed (the proxy,
// the name, the certificate, the time), on which host, through which proxy and from where that
// proxy came. `host` is the host alone; libcurl's own text is quoted where it helps, and it may
// name what libcurl was handed (the proxy's address, which never holds the sign-in): the caller
// masks the token and the proxy's user and password before the text leaves.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "connectors/proxy_choice.h"

namespace varnock::connectors {

struct TransferFailure {
  CURLcode code = CURLE_OK;
  std::string_view curl_text;  // libcurl's error buffer, or its text for the code
  long proxy_answer = 0;       // the proxy's answer to CONNECT (CURLINFO_HTTP_CONNECTCODE)
};

std::string describe_transfer_failure(const TransferFailure& failure, std::string_view host,
                                      const ProxyChoice& route);

}  // namespace varnock::connectors
