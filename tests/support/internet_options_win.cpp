#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tests/support/internet_options.h"

namespace varnock::test {
namespace {

constexpr const wchar_t* CONNECTIONS =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr const wchar_t* VALUE = L"DefaultConnectionSettings";

// The layout WinINet writes: a header (0x46, a change counter, flags), then the proxy, the
// exceptions and the PAC address, each as a length and ANSI bytes, then fields we leave empty.
constexpr std::uint32_t MAGIC = 0x46;
constexpr std::uint32_t DIRECT = 1, PROXY = 2, SCRIPT = 4, AUTO_DETECT = 8;

void append_word(std::vector<BYTE>& bytes, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(word >> (8 * i)));
}

void append_text(std::vector<BYTE>& bytes, const std::string& text) {
  append_word(bytes, static_cast<std::uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

std::vector<BYTE> encode(const InternetOptions& options) {
  std::uint32_t flags = DIRECT;
  if (!options.proxy.empty()) flags |= PROXY;
  if (!options.script_url.empty()) flags |= SCRIPT;
  if (options.auto_detect) flags |= AUTO_DETECT;
  std::vector<BYTE> bytes;
  append_word(bytes, MAGIC);
  append_word(bytes, 1);
  append_word(bytes, flags);
  append_text(bytes, options.proxy);
  append_text(bytes, options.bypass);
  append_text(bytes, options.script_url);
  bytes.insert(bytes.end(), 32, 0);
  return bytes;
}

class Key {
 public:
  Key() {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, CONNECTIONS, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      throw std::runtime_error("the Internet Options key cannot be opened");
    }
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { RegCloseKey(key_); }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::optional<std::vector<BYTE>> read_value(const Key& key) {
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), VALUE, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::vector<BYTE> bytes(size);
  if (RegQueryValueExW(key.get(), VALUE, nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  bytes.resize(size);
  return bytes;
}

void write_value(const Key& key, const std::vector<BYTE>& bytes) {
  if (RegSetValueExW(key.get(), VALUE, 0, REG_BINARY, bytes.data(),
                     static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS) {
    throw std::runtime_error("the Internet Options cannot be written");
  }
}

}  // namespace

struct ScopedInternetOptions::Saved {
  std::optional<std::vector<BYTE>> value;
};

ScopedInternetOptions::ScopedInternetOptions(const InternetOptions& options)
    : saved_(std::make_unique<Saved>()) {
  const Key key;
  saved_->value = read_value(key);
  write_value(key, encode(options));
}

ScopedInternetOptions::~ScopedInternetOptions() {
  try {
    const Key key;
    if (saved_->value) {
      write_value(key, *saved_->value);
    } else {
      RegDeleteValueW(key.get(), VALUE);
    }
  } catch (const std::exception&) {  // a destructor never throws
  }
}

bool ScopedInternetOptions::supported() {
  return true;
}

}  // namespace varnock::test
