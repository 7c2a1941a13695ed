#include "shell/logo_assets.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>
#include <system_error>

#include "shell/resources.h"

namespace varnock::shell {

namespace fs = std::filesystem;

namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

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
  DigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) return {};
  std::array<char, 64 * 1024> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    const std::streamsize got = in.gcount();
    if (got > 0 &&
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1)
      return {};
  }
  if (in.bad()) return {};
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return {};
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0x0f];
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
