#include "config/config_passphrase.h"

#include "config/file_io.h"
#include "config/install_settings.h"
#include "config/json_text.h"
#include "config/sealing.h"
#include "config/site_secrets.h"

namespace varnock::config {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_bytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::string bytes;
  if (file_io::read_regular_file(path, MAX_CONFIG_FILE_BYTES, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<Json> read_config_json(const fs::path& path) {
  const std::optional<std::string> bytes = read_bytes(path);
  if (!bytes) return std::nullopt;
  return parse_config_text(*bytes, nullptr);
}

bool opens_under(const Json& file, std::string_view passphrase) {
  return opens_as_text(file, _kdf(passphrase));
}

SaveResult reseal_config_file(const fs::path& path, std::string_view file_passphrase) {
  const std::optional<std::string> bytes = read_bytes(path);
  std::optional<Json> parsed = bytes ? parse_config_text(*bytes, nullptr) : std::nullopt;
  if (!parsed) return {false, "บันทึกล้มเหลว: อ่าน " + file_io::path_text(path) + " ไม่ได้อีกแล้ว"};
  Document document(std::move(*parsed));
  _decrypt_cfg_in_memory(document, _kdf(file_passphrase));
  // The file as it was comes first: whatever happens to the save, the old content survives.
  fs::path bak = path;
  bak.replace_extension(".bak");
  fs::path temp;
  auto error = file_io::write_new_temp_file(path.parent_path(), *bytes, temp);
  if (!error) error = file_io::replace_file(temp, bak);
  if (error) {
    if (!temp.empty()) file_io::remove_quietly(temp);
    return {false, "บันทึกล้มเหลว: เก็บสำเนาไฟล์เดิมไม่ได้: " + error->description};
  }
  return _safe_write_json(path, document);
}

SaveResult change_passphrase(Document& document, const fs::path& path,
                             std::string_view new_passphrase) {
  if (auto problem = passphrase_problem(new_passphrase)) return {false, *problem};
  const std::string old_passphrase = enc_password();
  const std::string initial = initial_password();
  const bool had_site_secrets = site_secrets_in_use();
  const auto restore = [&] {
    if (had_site_secrets) {
      use_site_secrets(old_passphrase, initial);
    } else {
      use_builtin_secrets();
    }
  };
  // The file first: until the store says otherwise, a start tries the old passphrase and then
  // asks, so a kill between the two steps loses nothing.
  use_site_secrets(new_passphrase, initial);
  SaveResult saved = _safe_write_json(path, document);
  if (!saved.ok) {
    restore();
    // A save that fell back wrote the new sealing into the fallback file: write it again under
    // the old passphrase, so that no file holds a passphrase the store does not know.
    _safe_write_json(path, document);
    return {false, "เปลี่ยนรหัสผ่านผู้ดูแลไม่สำเร็จ: " + saved.message};
  }
  try {
    save_site_secrets(path.parent_path(), {std::string(new_passphrase), initial});
  } catch (const std::exception& failure) {
    restore();
    const SaveResult back = _safe_write_json(path, document);
    std::string message = std::string("เปลี่ยนรหัสผ่านผู้ดูแลไม่สำเร็จ: ") + failure.what();
    if (!back.ok)
      message += " — และเขียนการตั้งค่ากลับด้วยรหัสผ่านเดิมไม่ได้ (" + back.message +
                 "): เมื่อเปิดโปรแกรมครั้งหน้า ให้ป้อนรหัสผ่านใหม่เมื่อโปรแกรมถาม";
    return {false, message};
  }
  return {true, ""};
}

}  // namespace varnock::config
