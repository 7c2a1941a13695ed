// A PNG file's bytes made by Tk itself, for windows that show a chart: `width` × `height`, one
// colour, with one red pixel at (10, 20) to find again.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_env.h"
#include "ui/tk/interp.h"

namespace varnock::test {

inline std::string tk_made_png(ui::tk::Interp& interp, int width, int height) {
  const std::filesystem::path folder = make_temp_dir("varnock-png");
  const std::filesystem::path file = folder / "chart.png";
  const std::string image =
      interp.call("image", "create", "photo", "-width", width, "-height", height);
  interp.call(image, "put", "#1f77b4", "-to", 0, 0, width, height);
  interp.call(image, "put", "#ff0000", "-to", 10, 20, 11, 21);
  interp.call(image, "write", file.string(), "-format", "png");
  interp.call("image", "delete", image);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove_all(folder);
  return bytes;
}

}  // namespace varnock::test
