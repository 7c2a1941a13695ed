// Captures the whole screen into a file: an X window dump (xwd) on X11, a BMP on Windows, which
// scripts/screenshot turns into a PNG.
#pragma once

#include <string>

namespace varnock::screens {

// Returns 0, or 1 after saying on standard error what failed.
int capture_screen(const std::string& out_path);

}  // namespace varnock::screens
