/*
 * Turns PNG bytes held in memory into packed RGB pixels with libpng's simplified API, giving
 * nullopt when either read step fails.
 */
#include "tests/chart/png_reader.h"

#include <png.h>

namespace varnock::chart::readback {

std::optional<Picture> decode_png(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer's length from it.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace varnock::chart::readback
