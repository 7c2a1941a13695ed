// Loads arbitrary bytes as config.json through the real loader (files included) and checks what
// every load must give: a document in shape, and a file that a second load leaves alone.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/config_file.h"
#include "config/defaults.h"
#include "config/json_text.h"

namespace {

namespace fs = std::filesystem;
using varnock::config::Document;
using varnock::config::Json;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A scratch application folder, on a memory file system when there is one (saves call fsync).
// Its name lives in a plain array so that the exit handler can still read it after static
// objects are gone.
char scratch_name[4096];

const fs::path& scratch_dir() {
  static const fs::path dir = [] {
    const std::string pattern =
        ((fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
         "varnock-fuzz-XXXXXX")
            .string();
    if (pattern.size() >= sizeof scratch_name) fail("temporary folder name too long");
    pattern.copy(scratch_name, pattern.size());
    if (mkdtemp(scratch_name) == nullptr) fail("mkdtemp");
    setenv("APPDATA", scratch_name, 1);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(fs::path(scratch_name), ignored);
    });
    fs::create_directories(fs::path(scratch_name) / "Varnock");
    return fs::path(scratch_name);
  }();
  return dir;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void check_shape(const Document& doc) {
  const Json& root = doc.root();
  if (!root.is_object()) fail("not an object");
  if (!root.contains("db") || !root["db"].is_object()) fail("db");
  if (!root.contains("telegram") || !root["telegram"].is_object()) fail("telegram");
  if (!doc.has_jobs_array()) fail("jobs");
  if (!root.contains("users") || !root["users"].is_array() || root["users"].empty()) fail("users");
  if (!root.contains("telegram_list") || !root["telegram_list"].is_array()) fail("telegram_list");
  for (const Json& unit : root["telegram_list"])
    if (!unit.is_object() || unit.size() != 3) fail("unit entry");
  Document again = doc.deep_copy();
  varnock::config::_ensure_cfg_shape(again);
  if (again.to_json() != doc.to_json()) fail("normalising twice changed the document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dir = scratch_dir() / "Varnock";
  const fs::path path = dir / "config.json";
  std::error_code ignored;
  fs::remove(dir / "config.bak", ignored);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  Document first = varnock::config::load_config_from(path);
  check_shape(first);
  const std::string written = read_all(path);
  if (!varnock::config::parse_config_text(written)) fail("the loader left an unreadable file");

  Document second = varnock::config::load_config_from(path);
  check_shape(second);
  if (read_all(path) != written) fail("a second load rewrote the file");
  return 0;
}
