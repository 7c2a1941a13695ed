// config.json: loading (a default document for a new installation, a damaged file set aside as
// config.bak) and saving (normalise, seal a copy, write a temporary file, replace atomically,
// hide), with the fallback file data/config.json when the main file is refused.
#pragma once

#include <filesystem>
#include <string>

#include "config/document.h"

namespace varnock::config {

// ok with an empty message, or false with a Thai message ending in the failure's description.
struct SaveResult {
  bool ok = false;
  std::string message;
};

// Windows: attributes exactly "normal", then writable for the owner (elsewhere only the latter).
// Only when the file exists; never reports a failure.
void _clear_attrs_windows(const std::filesystem::path& path);
// Windows: attributes exactly "hidden". Only when the file exists; never reports a failure.
void set_hidden_windows(const std::filesystem::path& path);

// The fallback file: the application folder, "data", "config.json"; computed at each call.
std::filesystem::path fallback_config_path();

// Normalises `data` in place (whatever the outcome), seals a copy and replaces `path` with it
// atomically. Refused access falls back to fallback_config_path().
SaveResult _safe_write_json(const std::filesystem::path& path, Document& data);

// _safe_write_json(CONFIG_PATH(), cfg).
SaveResult save_config(Document& cfg);

// Reads `path` afresh and returns a document of its own; never fails. A missing file gets the
// default document written; a damaged one is moved to config.bak and replaced by the default
// document, unless it cannot be moved, in which case the file is left untouched and the default
// document is returned without writing. A document that normalising changed is written back; when
// that repair discards values the file held, the file is first copied to config.bak, and without
// that copy nothing is written.
Document load_config_from(const std::filesystem::path& path);

// load_config_from(CONFIG_PATH()).
Document load_config();

}  // namespace varnock::config
