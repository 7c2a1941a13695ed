#include "shell/app_user_model_id.h"

namespace varnock::shell {

void set_app_user_model_id() {}

std::string app_user_model_id() {
  return {};
}

}  // namespace varnock::shell
