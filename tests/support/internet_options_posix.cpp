#include <stdexcept>

#include "tests/support/internet_options.h"

namespace varnock::test {

struct ScopedInternetOptions::Saved {};

ScopedInternetOptions::ScopedInternetOptions(const InternetOptions&) {
  throw std::runtime_error("this system has no Internet Options");
}

ScopedInternetOptions::~ScopedInternetOptions() = default;

bool ScopedInternetOptions::supported() {
  return false;
}

}  // namespace varnock::test
