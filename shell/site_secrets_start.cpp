/*
 * Settles which passphrase the process works under before the configuration is loaded, so that the
 * loader meets a config.json it can open or none. Passphrases are tried from the least trouble to
 * the most: the one in use, then the built-in one, then what the administrator types. The outcome
 * travels through the process-wide secrets set by config::use_site_secrets, not through a return
 * value. Trouble with config.json becomes a line in `warnings` and the run goes on, while trouble
 * with the secrets store ends it.
 */
#include "shell/site_secrets_start.h"

#include <exception>
#include <filesystem>
#include <optional>

#include "config/config_passphrase.h"
#include "config/file_io.h"
#include "config/install_settings.h"
#include "config/paths.h"
#include "config/site_secrets.h"
#include "ui/dialogs/password_prompt.h"
#include "ui/dialogs/secret_prompt.h"
#include "ui/tk/message_box.h"

namespace varnock::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* TITLE = "Varnock";

// Asks until a passphrase opens `file`; nothing when the user gives up.
std::optional<std::string> ask_file_passphrase(ui::tk::Interp& interp, const config::Json& file,
                                               const fs::path& path) {
  const std::string text = "ไฟล์การตั้งค่า " + config::file_io::path_text(path) +
                           " ปิดผนึกด้วยรหัสผ่านผู้ดูแลของเครื่องอื่นหรือผู้ใช้อื่น:\n"
                           "ป้อนรหัสผ่านผู้ดูแลที่ใช้กับไฟล์นั้น เพื่อเปิดและปิดผนึกใหม่ด้วยรหัสผ่านของเครื่องนี้\n"
                           "(ยกเลิก: เก็บไฟล์นั้นไว้เป็น config.bak และเริ่มด้วยการตั้งค่าเริ่มต้น)";
  // Leaves only by a return: a wrong passphrase shows the error and asks again, without a limit,
  // and cancelling is the way out.
  for (;;) {
    const std::optional<std::string> typed =
        ui::ask_password(interp, ".", "การตั้งค่าจากเครื่องอื่น", text);
    if (!typed) return std::nullopt;
    // The administrator vouches for this installation's own passphrase: a value edited by hand
    // may be what fails the test, and the file is then read as it always was.
    if (config::opens_under(file, *typed) || *typed == config::enc_password()) return typed;
    ui::tk::show_error(interp, "รหัสผ่านไม่ถูกต้อง", "รหัสผ่านนี้เปิดไฟล์การตั้งค่าไม่ได้ ลองอีกครั้ง");
  }
}

// Seals the file anew under the passphrase in use; when that fails, this run goes on under the
// file's own passphrase, so nothing it saves is lost, and the next start tries again.
void reseal(const fs::path& path, const std::string& file_passphrase,
            std::vector<std::string>& warnings) {
  const config::SaveResult result = config::reseal_config_file(path, file_passphrase);
  if (result.ok) {
    warnings.push_back("ปิดผนึก " + config::file_io::path_text(path) +
                       " ใหม่ด้วยรหัสผ่านผู้ดูแลของเครื่องนี้แล้ว (ไฟล์เดิมเก็บไว้เป็น config.bak)");
    return;
  }
  warnings.push_back(result.message +
                     " — รอบนี้ใช้รหัสผ่านเดิมของไฟล์ และจะลองปิดผนึกใหม่เมื่อเปิดโปรแกรมครั้งหน้า");
  // Changes the passphrase for the whole process, so it has to happen before open_login loads the
  // file.
  config::use_site_secrets(file_passphrase, "");
}

void set_aside(const fs::path& path, std::vector<std::string>& warnings) {
  fs::path bak = path;
  bak.replace_extension(".bak");
  config::file_io::clear_attributes(path);
  if (auto error = config::file_io::replace_file(path, bak)) {
    warnings.push_back("เก็บไฟล์การตั้งค่าจากเครื่องอื่นไว้เป็น config.bak ไม่ได้: " + error->description);
    return;
  }
  warnings.push_back("ไม่ได้ป้อนรหัสผ่านของไฟล์การตั้งค่าจากเครื่องอื่น: เก็บไฟล์นั้นไว้เป็น " +
                     config::file_io::path_text(bak) + " และเริ่มด้วยการตั้งค่าเริ่มต้น");
}

}  // namespace

bool prepare_site_secrets(ui::tk::Interp& interp, std::vector<std::string>& warnings) {
  const fs::path path = config::CONFIG_PATH();
  const fs::path dir = path.parent_path();
  std::optional<config::SiteSecrets> secrets;
  try {
    secrets = config::load_site_secrets(dir);
  } catch (const std::exception& failure) {
    ui::tk::show_error(interp, TITLE, failure.what());
    return false;
  }
  std::error_code ec;
  // A failed look counts as a file being there. If the folder refuses access, `ec` is set and no
  // new secrets are asked for over a configuration that may exist.
  const bool has_file = fs::exists(path, ec) || ec;
  if (!secrets && !has_file) {
    secrets = ui::ask_site_secrets(interp, ".");
    if (!secrets) return false;
    // Stored before use: when saving fails the run ends here, so nothing is ever sealed under a
    // passphrase the next start would not know.
    try {
      config::save_site_secrets(dir, *secrets);
    } catch (const std::exception& failure) {
      ui::tk::show_error(interp, TITLE, failure.what());
      return false;
    }
  }
  // Must come before the tests below, since enc_password() gives the passphrase in use.
  if (secrets) config::use_site_secrets(secrets->passphrase, secrets->initial_password);

  const std::optional<config::Json> file = config::read_config_json(path);
  // A file that yields no document is left to the loader, as is one that opens.
  if (!file || config::opens_under(*file, config::enc_password())) return true;
  // Without stored secrets the built-in passphrase is the one in use and has just failed, so it is
  // tried again only when the site has its own.
  if (secrets && config::opens_under(*file, config::builtin_enc_password())) {
    reseal(path, std::string(config::builtin_enc_password()), warnings);
    return true;
  }
  if (const std::optional<std::string> typed = ask_file_passphrase(interp, *file, path)) {
    reseal(path, *typed, warnings);
  } else {
    set_aside(path, warnings);
  }
  return true;
}

}  // namespace varnock::shell
