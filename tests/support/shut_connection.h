// Closing a connection that a server library keeps to itself, for fakes that must drop a client
// at a chosen moment.
#pragma once

namespace varnock::test {

// Closes, both ways, the loopback connection from the client's port `client_port` to the
// server's port `server_port`, found among the process's open sockets.
void shut_connection(int server_port, int client_port);

}  // namespace varnock::test
