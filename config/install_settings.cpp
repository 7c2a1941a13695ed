#include "config/install_settings.h"

#include "install_settings_values.h"

namespace varnock::config {

std::string_view enc_password() { return generated::enc_password; }
std::string_view initial_password() { return generated::initial_password; }
std::string_view fallback_password() { return generated::fallback_password; }
std::string_view app_id() { return generated::app_id; }

}  // namespace varnock::config
