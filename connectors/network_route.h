// How the deliveries of one run reach the Bot API: the proxy setting and, for tests, the
// certificate authorities to trust and the environment to read.
#pragma once

#include <string>

#include "connectors/proxy_choice.h"

namespace varnock::connectors {

struct NetworkRoute {
  std::string proxy_setting;  // the document's "telegram_proxy"
  // Trust only the certificate authorities in this file instead of the system's store (tests);
  // with schannel libcurl then checks the chain itself.
  std::string ca_file;
  EnvReader env;        // the environment; empty reads the process's own
  SystemLookup system;  // the computer's own settings; empty asks the system
};

}  // namespace varnock::connectors
