// A PNG decoded back into RGB pixels, for reading a chart's geometry in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/canvas.h"

namespace varnock::chart::readback {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Colour at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// nullopt when the bytes are not a PNG libpng can read.
std::optional<Picture> decode_png(const std::string& bytes);

}  // namespace varnock::chart::readback
