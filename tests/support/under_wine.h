// Whether the test runs under Wine rather than on Windows itself, for the few places where Wine
// behaves otherwise (and a test says so).
#pragma once

namespace varnock::test {

bool running_under_wine();

}  // namespace varnock::test
