#include "config/config_file.h"

#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "config/defaults.h"
#include "config/file_io.h"
#include "config/json_text.h"
#include "config/paths.h"
#include "config/sealing.h"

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
  return dump_config_text(_encrypt_cfg_for_disk(data.to_json()));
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

// Writes `bytes` to `target` through a temporary file in its folder and an atomic rename.
std::optional<file_io::IoError> write_atomically(const fs::path& target, std::string_view bytes) {
  fs::path temp;
  auto error = file_io::write_new_temp_file(target.parent_path(), bytes, temp);
  if (!error) error = file_io::replace_file(temp, target);
  if (error && !temp.empty()) file_io::remove_quietly(temp);
  return error;
}

fs::path backup_path(const fs::path& path) {
  fs::path bak = path;
  bak.replace_extension(".bak");
  return bak;
}

Document default_document() {
  return Document(DEFAULT_CFG());
}

// A file that cannot be read as a configuration document: moved aside as config.bak, then the
// default document takes its place. When it cannot be moved aside, it stays untouched: writing
// the default document over it would destroy the only copy of the user's data.
Document replace_damaged(const fs::path& path) {
  _clear_attrs_windows(path);
  if (file_io::replace_file(path, backup_path(path))) return default_document();
  Document fresh = default_document();
  _safe_write_json(path, fresh);
  return default_document();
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

SaveResult _safe_write_json(const fs::path& path, Document& data) {
  _ensure_cfg_shape(data);
  std::string text;
  try {
    text = sealed_file_text(data);
  } catch (const std::exception& e) {
    return {false, std::string("บันทึกล้มเหลว: ") + e.what()};
  }

  const fs::path target = absolute_or_same(path);
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  _clear_attrs_windows(target);

  fs::path temp;
  auto error = file_io::write_new_temp_file(target.parent_path(), text, temp);
  if (!error) error = file_io::replace_file(temp, target);
  if (!error) {
    set_hidden_windows(target);
    return {true, ""};
  }
  if (!temp.empty()) file_io::remove_quietly(temp);
  if (file_io::is_access_refused(error->code)) return write_fallback(target, text);
  return {false, "บันทึกล้มเหลว: " + error->description};
}

SaveResult save_config(Document& cfg) {
  return _safe_write_json(CONFIG_PATH(), cfg);
}

Document load_config_from(const fs::path& path) {
  std::error_code ec;
  const bool present = fs::exists(path, ec);
  if (!ec && !present) {
    Document fresh = default_document();
    _safe_write_json(path, fresh);
    return default_document();
  }

  std::string bytes;
  if (file_io::read_file(path, bytes)) return replace_damaged(path);
  std::optional<Json> parsed = parse_config_text(bytes);
  if (!parsed) return replace_damaged(path);

  Json document = std::move(*parsed);
  _decrypt_cfg_in_memory(document);
  const Json as_read = document;
  bool dropped = false;
  _ensure_cfg_shape(document, &dropped);
  const bool changed = !same_ignoring_member_order(document, as_read);

  Document result(std::move(document));
  if (changed) {
    // The repair gives up values the file held: keep the file as it was before replacing it.
    const bool keep_going = !dropped || !write_atomically(backup_path(path), bytes);
    if (keep_going) _safe_write_json(path, result);
  }
  return result;
}

Document load_config() {
  return load_config_from(CONFIG_PATH());
}

}  // namespace varnock::config
