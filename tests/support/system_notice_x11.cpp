#include "tests/support/system_notice.h"

namespace varnock::test {

bool send_system_notice(ui::tk::Interp&, const std::string&, SystemNotice) {
  return false;
}

}  // namespace varnock::test
