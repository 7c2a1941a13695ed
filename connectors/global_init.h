// Process-wide set-up of the client libraries the connectors use.
#pragma once

namespace varnock::connectors {

// Initialises the MySQL client and libcurl and ignores SIGPIPE (a peer closing a socket must
// fail the write, not end the process). Call once at start-up before any thread starts; later
// calls do nothing. Throws std::runtime_error when a library cannot be initialised.
void global_init();

}  // namespace varnock::connectors
