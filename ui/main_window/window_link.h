// What outlives the main window on the way from other threads to it: work handed to the UI
// thread finds the window through this link, which the window clears when it goes.
#pragma once

namespace varnock::ui {

class VarnockApp;

// Read and written on the UI thread only, so it needs no lock.
struct WindowLink {
  VarnockApp* app = nullptr;
};

}  // namespace varnock::ui
