// The chart's colours. Series take the Okabe–Ito colours, which readers with any common colour-
// vision deficiency tell apart; its black is kept for text and its yellow left out (too faint on
// white).
#pragma once

#include <array>

#include "chart/canvas.h"

namespace varnock::chart {

inline constexpr Colour BACKGROUND{255, 255, 255};
inline constexpr Colour INK{34, 34, 34};
inline constexpr Colour MUTED{102, 102, 102};
inline constexpr Colour GRID{224, 224, 224};
inline constexpr Colour AXIS_LINE{68, 68, 68};

inline constexpr std::array<Colour, 6> SERIES_COLOURS{{
    {0, 114, 178},    // blue
    {230, 159, 0},    // orange
    {0, 158, 115},    // bluish green
    {204, 121, 167},  // reddish purple
    {86, 180, 233},   // sky blue
    {213, 94, 0},     // vermilion
}};

}  // namespace varnock::chart
