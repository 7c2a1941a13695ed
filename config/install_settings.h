// The values fixed when the program is built or installed (never committed; see the README).
#pragma once

#include <string_view>

namespace varnock::config {

std::string_view enc_password();       // ENC_PASSWORD: keys the sealing and guards the settings
std::string_view initial_password();   // password of the initial account "tg"
std::string_view fallback_password();  // password of the fallback account "admin"
std::string_view app_id();             // application identifier for the Windows shell

}  // namespace varnock::config
