#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "tests/ui/screens/capture_screen.h"

namespace varnock::screens {

namespace {

struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() { ReleaseDC(nullptr, dc); }
};
struct MemoryDc {
  HDC dc;
  ~MemoryDc() { DeleteDC(dc); }
};
struct Bitmap {
  HBITMAP bitmap;
  ~Bitmap() { DeleteObject(bitmap); }
};

}  // namespace

int capture_screen(const std::string& out_path) {
  // The whole screen as the system composes it, windows' frames included.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const ScreenDc screen;
  const MemoryDc memory{CreateCompatibleDC(screen.dc)};
  const Bitmap bitmap{CreateCompatibleBitmap(screen.dc, width, height)};
  if (screen.dc == nullptr || memory.dc == nullptr || bitmap.bitmap == nullptr) {
    std::cerr << "cannot open the screen for a capture\n";
    return 1;
  }
  const HGDIOBJ old = SelectObject(memory.dc, bitmap.bitmap);
  const bool copied = BitBlt(memory.dc, 0, 0, width, height, screen.dc, 0, 0, SRCCOPY) != 0;
  SelectObject(memory.dc, old);

  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, as a BMP file stores its rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<char> pixels(row * static_cast<std::size_t>(height));
  if (!copied || GetDIBits(memory.dc, bitmap.bitmap, 0, static_cast<UINT>(height), pixels.data(),
                           reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0) {
    std::cerr << "cannot read the screen's pixels\n";
    return 1;
  }
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  if (!out) {
    std::cerr << "cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace varnock::screens
