#include "config/config_file.h"

#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "config/defaults.h"
#include "config/file_io.h"
#include "config/json_text.h"
#include "config/paths.h"
#include "config/sealing.h"
#include "util/busy_retry.h"

namespace varnock::config {

namespace fs = std::filesystem;

namespace {

fs::path absolute_or_same(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  return ec ? path : full;
}

// The sealed file text of a normalised document.
std::string sealed_file_text(const Document& data) {
  // Measure before copying: copying a value recurses as deep as it is nested.
  std::size_t deepest = nesting_depth(data.root());
  for (const JobRecord& record : data.jobs())
    if (record) deepest = std::max(deepest, nesting_depth(*record) + 2);
  if (deepest > MAX_JSON_DEPTH)
    throw std::runtime_error("document nested deeper than " + std::to_string(MAX_JSON_DEPTH) +
                             " levels");
  return dump_config_text(
      _encrypt_cfg_for_disk(data.to_json(), _kdf(), &data.file_notes().kept_sealed));
}

HeldFile::Content content_of(std::string_view bytes) {
  return {bytes.size(), std::hash<std::string_view>{}(bytes)};
}

SaveResult write_fallback(const fs::path& main_path, std::string_view text) {
  const fs::path alt = fallback_config_path();
  std::error_code ec;
  fs::create_directories(alt.parent_path(), ec);
  if (ec) {
    return {false, "บันทึกไม่สำเร็จ: " + ec.message() + ": " + file_io::path_text(alt.parent_path())};
  }
  if (auto error = file_io::write_in_place(alt, text))
    return {false, "บันทึกไม่สำเร็จ: " + error->description};
  set_hidden_windows(alt);
  return {false, "เขียนไฟล์หลักไม่ได้: " + file_io::path_text(main_path) +
                     " → ใช้ไฟล์สำรอง: " + file_io::path_text(alt)};
}

bool refused_for_now(const std::optional<file_io::IoError>& error) {
  return error && file_io::is_busy(error->code);
}

// Writes `bytes` to `target` through a temporary file in its folder and an atomic rename. A
// refusal (another program holding the file for a moment) is tried again for a short while.
std::optional<file_io::IoError> write_atomically(const fs::path& target, std::string_view bytes,
                                                 BusyFile busy = BusyFile::wait) {
  const auto attempt = [&] {
    fs::path temp;
    auto error = file_io::write_new_temp_file(target.parent_path(), bytes, temp);
    if (!error) error = file_io::replace_file(temp, target);
    if (error && !temp.empty()) file_io::remove_quietly(temp);
    return error;
  };
  if (busy == BusyFile::give_up) return attempt();
  return util::retry_while_busy(attempt, refused_for_now);
}

// The fallback file of an earlier run's refused save is never read back: when it is newer than
// config.json, the operator should learn that it may hold settings that config.json lacks.
void warn_of_newer_fallback(const fs::path& path, LoadReport* report);

fs::path backup_path(const fs::path& path) {
  fs::path bak = path;
  bak.replace_extension(".bak");
  return bak;
}

Document default_document() {
  return Document(DEFAULT_CFG());
}

void warn(LoadReport* report, std::string text) {
  if (report != nullptr) report->warnings.push_back(std::move(text));
}

// A file that cannot be read as a configuration document: moved aside as config.bak, then the
// default document takes its place. When it cannot be moved aside, it stays untouched, and so it
// must through the saves of the document handed out instead: writing over it would destroy what
// may be the only copy of the user's data.
Document replace_damaged(const fs::path& path, const std::string& why,
                         std::optional<HeldFile::Content> content, LoadReport* report) {
  _clear_attrs_windows(path);
  const fs::path bak = backup_path(path);
  auto kept = file_io::replace_file(path, bak);
  if (!kept) {
    Document fresh = default_document();
    _safe_write_json(path, fresh);
    return default_document();
  }
  Document stand_in = default_document();
  HeldFile held;
  held.path = absolute_or_same(path);
  held.problem = "อ่าน " + file_io::path_text(path) + " ไม่ได้ (" + why + ") และเก็บไว้เป็น " +
                 file_io::path_text(bak) + " ไม่ได้ (" + kept->description + ")";
  held.content = content;
  warn(report, held.problem + ": ใช้ค่าเริ่มต้นแทน และจะไม่บันทึกทับไฟล์นั้น");
  stand_in.file_notes().held_file = std::move(held);
  return stand_in;
}

// Before a save replaces a file that its document only stands in for: sets the file aside now if
// it still holds the bytes the loader saw (config.bak may have been cleared since), or refuses.
std::optional<SaveResult> keep_held_file(Document& data, const fs::path& target) {
  std::optional<HeldFile>& held = data.file_notes().held_file;
  if (!held || held->path != target) return std::nullopt;
  std::error_code ec;
  if (!fs::exists(target, ec) && !ec) {  // moved away by the user meanwhile
    held.reset();
    return std::nullopt;
  }
  std::string bytes;
  if (!file_io::read_regular_file(target, MAX_CONFIG_FILE_BYTES, bytes) && held->content &&
      content_of(bytes) == *held->content) {
    _clear_attrs_windows(target);
    if (!file_io::replace_file(target, backup_path(target))) {
      held.reset();
      return std::nullopt;
    }
  }
  return SaveResult{false, "บันทึกล้มเหลว: ไม่เขียนทับไฟล์ที่อาจเป็นสำเนาเดียวของข้อมูลเดิม: " + held->problem +
                               " — แก้ปัญหานี้แล้วเปิดโปรแกรมใหม่"};
}

// What the log says when unsealing left members as read; empty when it did not.
std::string unseal_warning(const fs::path& path, const UnsealFailures& failures) {
  std::string text;
  if (failures.not_utf8_text > 0)
    text = "ค่าปิดผนึกใน " + file_io::path_text(path) + " " + std::to_string(failures.not_utf8_text) +
           " ค่าถอดแล้วไม่เป็นข้อความ (ไฟล์อาจปิดผนึกด้วยรหัสผ่านของโปรแกรมอีกชุดหนึ่ง): " +
           "คงค่าเดิมไว้ และไม่เขียนไฟล์กลับ";
  if (failures.broken > 0) {
    if (!text.empty()) text += "; ";
    text += "ค่าปิดผนึกใน " + file_io::path_text(path) + " " + std::to_string(failures.broken) +
            " ค่าเสียหาย: คงค่าเดิมไว้ตามที่อ่าน";
  }
  return text;
}

void warn_of_newer_fallback(const fs::path& path, LoadReport* report) {
  if (report == nullptr) return;
  const fs::path alt = fallback_config_path();
  std::error_code ec;
  const auto alt_time = fs::last_write_time(alt, ec);
  if (ec) return;
  const auto main_time = fs::last_write_time(path, ec);
  if (!ec && main_time >= alt_time) return;
  warn(report, "ไฟล์สำรอง " + file_io::path_text(alt) + " ใหม่กว่า " + file_io::path_text(path) +
                   ": การตั้งค่าที่บันทึกครั้งหลังสุดอาจอยู่ในไฟล์สำรองเท่านั้น (โปรแกรมไม่อ่านไฟล์สำรอง)");
}

}  // namespace

void _clear_attrs_windows(const fs::path& path) {
  file_io::clear_attributes(path);
}

void set_hidden_windows(const fs::path& path) {
  file_io::set_hidden(path);
}

fs::path fallback_config_path() {
  return get_config_dir() / "data" / "config.json";
}

SaveResult _safe_write_json(const fs::path& path, Document& data, BusyFile busy) {
  _ensure_cfg_shape(data);
  std::string text;
  try {
    text = sealed_file_text(data);
  } catch (const std::exception& e) {
    return {false, std::string("บันทึกล้มเหลว: ") + e.what()};
  }

  const fs::path target = absolute_or_same(path);
  if (auto refused = keep_held_file(data, target)) return *refused;
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  _clear_attrs_windows(target);

  std::optional<fs::path>& behind = data.file_notes().behind_file;
  const auto error = write_atomically(target, text, busy);
  if (!error) {
    set_hidden_windows(target);
    if (behind == target) behind.reset();
    return {true, ""};
  }
  if (file_io::is_access_refused(error->code)) {
    behind = target;
    return write_fallback(target, text);
  }
  return {false, "บันทึกล้มเหลว: " + error->description};
}

SaveResult save_config(Document& cfg) {
  return _safe_write_json(CONFIG_PATH(), cfg);
}

Document load_config_from(const fs::path& path, LoadReport* report) {
  file_io::remove_stale_temp_files(absolute_or_same(path).parent_path(), STALE_TEMP_AGE);
  warn_of_newer_fallback(path, report);
  std::error_code ec;
  const bool present = fs::exists(path, ec);
  if (!ec && !present) {
    Document fresh = default_document();
    _safe_write_json(path, fresh);
    return default_document();
  }

  std::string bytes;
  if (auto error = file_io::read_regular_file(path, MAX_CONFIG_FILE_BYTES, bytes))
    return replace_damaged(path, error->description, std::nullopt, report);
  std::string why;
  std::optional<Json> parsed = parse_config_text(bytes, &why);
  if (!parsed) return replace_damaged(path, why, content_of(bytes), report);

  Json document = std::move(*parsed);
  UnsealFailures failures;
  _decrypt_cfg_in_memory(document, _kdf(), &failures);
  const Json as_read = document;
  _ensure_cfg_shape(document);
  const bool changed = !same_ignoring_member_order(document, as_read);

  Document result(std::move(document));
  result.file_notes().kept_sealed = std::move(failures.texts);
  if (std::string warning = unseal_warning(path, failures); !warning.empty())
    warn(report, std::move(warning));
  // Unsealed bytes that are not text: the file was not sealed under this build's passphrase (or
  // was altered). Values that came out garbled yet happen to be text would be sealed anew under
  // this passphrase by a write-back, and the file that a matching build can read would be gone.
  if (failures.not_utf8_text > 0) return result;
  // Any write-back keeps the file as it was first, so a normalisation that went wrong for this
  // file can be undone; without that copy nothing is written.
  if (changed && !write_atomically(backup_path(path), bytes)) _safe_write_json(path, result);
  return result;
}

Document load_config(LoadReport* report) {
  return load_config_from(CONFIG_PATH(), report);
}

}  // namespace varnock::config
