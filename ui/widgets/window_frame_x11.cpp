// The frame on X11: the window manager draws it and publishes its size only once a window is
// mapped (_NET_FRAME_EXTENTS), too late for placing it; desktops that scale their title bars do
// so with the DPI, so the allowance grows with it.
#include "ui/widgets/screen_area.h"
#include "ui/widgets/screen_length.h"

namespace varnock::ui {

WindowSize window_frame(tk::Interp& interp) {
  const ScreenLength px(interp);
  return {px(FRAME_ALLOWANCE.width), px(FRAME_ALLOWANCE.height)};
}

}  // namespace varnock::ui
