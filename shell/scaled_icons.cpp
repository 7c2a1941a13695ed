/*
 * Ranks a copy of the fixed icon table by distance from the screen's scale, so a caller can fall
 * back from file to file.
 */
#include "shell/scaled_icons.h"

#include <algorithm>
#include <cmath>

namespace varnock::shell {

std::vector<ScaledIcon> icons_nearest(double scale) {
  std::vector<ScaledIcon> icons(SCALED_ICONS.begin(), SCALED_ICONS.end());
  std::stable_sort(icons.begin(), icons.end(), [scale](const ScaledIcon& a, const ScaledIcon& b) {
    const double off_a = std::abs(a.scale - scale);
    const double off_b = std::abs(b.scale - scale);
    if (off_a != off_b) return off_a < off_b;
    // At 1.75, both 1.5 and 2.0 are 0.25 off, so 2.0 goes first.
    return a.scale > b.scale;
  });
  return icons;
}

}  // namespace varnock::shell
