#ifndef _WIN32
#error "log_file_io_win.cpp belongs to the Windows build"
#endif

#include <stdio.h>

#include "shell/log_file_io.h"

namespace varnock::shell {

FilePtr open_log_file(const std::filesystem::path& path, LogFileMode mode) {
  if (mode == LogFileMode::read) return FilePtr(_wfopen(path.c_str(), L"rb"));
  FilePtr file(_wfopen(path.c_str(), L"ab"));
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

}  // namespace varnock::shell
