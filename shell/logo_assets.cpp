#include "shell/logo_assets.h"

#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "shell/resources.h"
#include "util/digest.h"

namespace varnock::shell {

namespace fs = std::filesystem;

namespace {

// Content only: no time stamps, attributes or permissions travel with it.
bool copy_content(const fs::path& source, const fs::path& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << in.rdbuf();
  out.close();
  return !in.bad() && out.good();
}

}  // namespace

std::string _sha1(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::vector<unsigned char> digest;
  try {
    util::Digest sha1(util::DigestKind::sha1);
    std::array<char, 64 * 1024> buffer{};
    while (in) {
      in.read(buffer.data(), buffer.size());
      const std::streamsize got = in.gcount();
      if (got > 0) sha1.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    if (in.bad()) return {};
    digest = sha1.finish();
  } catch (const std::runtime_error&) {
    return {};
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (unsigned char byte : digest) {
    text += hex[byte >> 4];
    text += hex[byte & 0x0f];
  }
  return text;
}

std::vector<std::string> copy_logo_assets(const fs::path& assets_dir, const fs::path& logo_dir) {
  std::vector<std::string> copied;
  std::error_code ignored;
  fs::create_directories(logo_dir, ignored);
  for (const char* name : ASSET_FILES) {
    const fs::path source = assets_dir / name;
    const fs::path target = logo_dir / name;
    std::error_code error;
    if (!fs::exists(source, error) || error) continue;
    const bool present = fs::exists(target, error);
    if (error) continue;
    // Two unreadable files share the empty digest, so no copy is tried between them.
    if (present && _sha1(source) == _sha1(target)) continue;
    if (copy_content(source, target)) copied.emplace_back(name);
  }
  return copied;
}

std::vector<std::string> ensure_logo_assets() {
  return copy_logo_assets(resource_path("assets"), get_logo_dir());
}

}  // namespace varnock::shell
