#include "config/site_secrets.h"

#include <stdexcept>
#include <system_error>

#include "config/config_file.h"
#include "config/file_io.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnock::config {

namespace fs = std::filesystem;

namespace {

constexpr const char* STORE_NAME = "site-secrets";
// Far above two lines of text, far below anything that would strain the program.
constexpr std::uintmax_t MAX_STORE_BYTES = 64 * 1024;

bool has_control_character(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

std::optional<std::string> text_problem(std::string_view text, const char* what) {
  if (!util::is_valid_utf8(text) || has_control_character(text))
    return std::string(what) + "มีอักขระที่ใช้ไม่ได้ (เช่น การขึ้นบรรทัดใหม่หรือแท็บ)";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> passphrase_problem(std::string_view passphrase) {
  if (auto problem = text_problem(passphrase, "รหัสผ่านผู้ดูแล")) return problem;
  if (util::count_code_points(passphrase) < MIN_PASSPHRASE_CHARS)
    return "รหัสผ่านผู้ดูแลต้องยาวอย่างน้อย " + std::to_string(MIN_PASSPHRASE_CHARS) + " ตัวอักษร";
  return std::nullopt;
}

std::optional<std::string> initial_password_problem(std::string_view password) {
  if (password.empty()) return "รหัสผ่านเริ่มต้นต้องไม่ว่าง";
  if (auto problem = text_problem(password, "รหัสผ่านเริ่มต้น")) return problem;
  if (util::trim(password) != password) return "รหัสผ่านเริ่มต้นต้องไม่ขึ้นต้นหรือลงท้ายด้วยช่องว่าง";
  return std::nullopt;
}

fs::path site_secrets_path(const fs::path& config_dir) {
  return config_dir / STORE_NAME;
}

std::optional<SiteSecrets> load_site_secrets(const fs::path& config_dir) {
  const fs::path path = site_secrets_path(config_dir);
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return std::nullopt;
  std::string stored;
  if (auto error = file_io::read_regular_file(path, MAX_STORE_BYTES, stored))
    throw std::runtime_error("อ่านรหัสผ่านของเครื่องนี้ไม่ได้: " + error->description);
  const std::optional<std::string> plain = unprotect_secret_bytes(stored);
  const std::size_t newline = plain ? plain->find('\n') : std::string::npos;
  if (newline == std::string::npos)
    throw std::runtime_error("เปิดรหัสผ่านของเครื่องนี้ใน " + file_io::path_text(path) +
                             " ไม่ได้: ไฟล์นี้ไม่ได้บันทึกโดยผู้ใช้ Windows คนนี้บนเครื่องนี้ หรือเสียหาย — "
                             "ย้ายไฟล์ออกแล้วเปิดโปรแกรมใหม่เพื่อป้อนรหัสผ่านผู้ดูแลอีกครั้ง");
  SiteSecrets secrets{plain->substr(0, newline), plain->substr(newline + 1)};
  if (passphrase_problem(secrets.passphrase) || initial_password_problem(secrets.initial_password))
    throw std::runtime_error("รหัสผ่านของเครื่องนี้ใน " + file_io::path_text(path) +
                             " เสียหาย — ย้ายไฟล์ออกแล้วเปิดโปรแกรมใหม่เพื่อป้อนรหัสผ่านผู้ดูแลอีกครั้ง");
  return secrets;
}

void save_site_secrets(const fs::path& config_dir, const SiteSecrets& secrets) {
  if (auto problem = passphrase_problem(secrets.passphrase)) throw std::runtime_error(*problem);
  if (auto problem = initial_password_problem(secrets.initial_password))
    throw std::runtime_error(*problem);
  std::error_code ignored;
  fs::create_directories(config_dir, ignored);
  const std::string stored =
      protect_secret_bytes(secrets.passphrase + '\n' + secrets.initial_password);
  // The temporary file is created for its owner alone (0600 on POSIX) before a byte is written.
  fs::path temp;
  auto error = file_io::write_new_temp_file(config_dir, stored, temp);
  if (!error) error = file_io::replace_file(temp, site_secrets_path(config_dir));
  if (error) {
    if (!temp.empty()) file_io::remove_quietly(temp);
    throw std::runtime_error("บันทึกรหัสผ่านของเครื่องนี้ไม่สำเร็จ: " + error->description);
  }
}

}  // namespace varnock::config
