// The picture as the bytes of a PNG file, in memory.
#pragma once

#include <string>

#include "chart/canvas.h"

namespace varnock::chart {

// Empty when libpng could not encode it (out of memory).
std::string encode_png(const Canvas& canvas);

}  // namespace varnock::chart
