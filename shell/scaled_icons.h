// The emblem's picture files for each display scaling (scripts/make-icons draws them): a screen
// at 125 % shows the 40-pixel window icon and the 320-pixel logo, not the 100 % ones enlarged.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace varnock::shell {

struct ScaledIcon {
  double scale;             // 1.0 at 96 DPI
  const char* window_icon;  // the title bar's and the task bar's picture
  const char* logo;         // the login window's
};

inline constexpr std::array<ScaledIcon, 4> SCALED_ICONS = {{
    {1.0, "app-32.png", "app-256.png"},
    {1.25, "app-40.png", "app-320.png"},
    {1.5, "app-48.png", "app-384.png"},
    {2.0, "app-64.png", "app-512.png"},
}};

// SCALED_ICONS ordered by how near each is to `scale`, the nearest first; of two as near, the
// larger first (a picture shrunk by the eye reads better than one that looks blurred). A caller
// takes the first whose file it finds.
std::vector<ScaledIcon> icons_nearest(double scale);

}  // namespace varnock::shell
