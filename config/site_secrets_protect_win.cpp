// Windows: DPAPI for the current user. Only this Windows user on this PC can unprotect the bytes;
// a copy of the file taken elsewhere, or read by another user, opens to nothing.
#include <windows.h>

#include <dpapi.h>

#include <memory>

#include "config/site_secrets.h"

namespace varnock::config {

namespace {

struct LocalFreeDeleter {
  void operator()(BYTE* p) const noexcept { LocalFree(p); }
};
using LocalBytes = std::unique_ptr<BYTE, LocalFreeDeleter>;

DATA_BLOB blob_of(std::string_view bytes) {
  DATA_BLOB blob{};
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

}  // namespace

std::string protect_secret_bytes(std::string_view plain) {
  DATA_BLOB in = blob_of(plain);
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"Varnock", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &out))
    throw std::runtime_error("Windows ป้องกันรหัสผ่านของเครื่องนี้ไม่สำเร็จ (DPAPI รหัส " +
                             std::to_string(GetLastError()) + ")");
  const LocalBytes owned(out.pbData);
  return std::string(reinterpret_cast<const char*>(out.pbData), out.cbData);
}

std::optional<std::string> unprotect_secret_bytes(std::string_view stored) {
  DATA_BLOB in = blob_of(stored);
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return std::nullopt;
  const LocalBytes owned(out.pbData);
  std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  return plain;
}

}  // namespace varnock::config
