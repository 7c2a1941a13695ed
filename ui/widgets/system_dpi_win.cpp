// Windows: Tk took the system's DPI (LOGPIXELS) itself when it started.
#ifndef _WIN32
#error "Windows only: CMake builds system_dpi_x11.cpp elsewhere"
#endif

#include "ui/widgets/system_dpi.h"

namespace varnock::ui {

void follow_system_dpi(tk::Interp&) {}

}  // namespace varnock::ui
