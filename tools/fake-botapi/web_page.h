// The stand-in's page: every received message, newest first, refreshed every few seconds.
#pragma once

#include <string>
#include <vector>

#include "tools/fake-botapi/message_board.h"

namespace varnock::tools {

std::string render_page(const std::vector<ReceivedMessage>& messages);

// The same messages as a JSON array, oldest first.
std::string render_json(const std::vector<ReceivedMessage>& messages);

}  // namespace varnock::tools
