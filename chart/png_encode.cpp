/*
 * Encodes the canvas's RGB pixels with two libpng calls, the first with no buffer just to learn
 * the size, the second to fill a string of that size; a failure in either gives an empty string.
 */
#include "chart/png_encode.h"

#include <png.h>

namespace varnock::chart {

std::string encode_png(const Canvas& canvas) {
  // libpng's simplified interface reports its errors by return value: no longjmp crosses C++.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.width());
  image.height = static_cast<png_uint_32>(canvas.height());
  image.format = PNG_FORMAT_RGB;
  // Three bytes a pixel with no padding between rows; a positive stride means the top row comes
  // first.
  const auto stride = static_cast<png_int_32>(canvas.width() * 3);
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, canvas.rgb().data(), stride, nullptr) ==
          0 ||
      size == 0) {
    png_image_free(&image);
    return {};
  }
  std::string bytes(size, '\0');
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, canvas.rgb().data(), stride,
                                nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace varnock::chart
