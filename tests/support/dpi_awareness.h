// The test programs see the screen's DPI as the program does: varnock.exe's manifest declares it
// aware of the system's DPI, which a test executable (no manifest) is not, and an unaware process
// is shown a 96-DPI screen. One file per platform (dpi_awareness_win.cpp, dpi_awareness_x11.cpp).
#pragma once

namespace varnock::test {

// As the manifest does, before the first window; nothing to do on X11.
void declare_system_dpi_aware();

}  // namespace varnock::test
