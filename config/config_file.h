// config.json: loading (a default document for a new installation, a damaged file set aside as
// config.bak) and saving (normalise, seal a copy, write a temporary file, replace atomically,
// hide), with the fallback file data/config.json when the main file is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/document.h"

namespace varnock::config {

// The largest config.json the loader reads; a larger file counts as damaged. A thousand jobs take
// about 1 MB, so the bound is far above any real configuration, and well below what would strain
// the memory of the machine the program runs on.
inline constexpr std::uintmax_t MAX_CONFIG_FILE_BYTES = 16 * 1024 * 1024;

// Temporary "cfg_*.json" files at least this old are left over from a save that a crash or a kill
// cut short, and the loader removes them. A save takes well under a second, so a younger one may
// belong to a save under way in another instance and is never touched.
inline constexpr std::chrono::minutes STALE_TEMP_AGE{10};

// What a load has to tell the operator, one log record each (in Thai).
struct LoadReport {
  std::vector<std::string> warnings;
};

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

// How often a document that is ahead of its file (FileNotes::behind_file) is written to it again,
// once each time without waiting, while the program runs.
inline constexpr int REWRITE_INTERVAL_MS = 5000;

// What a save does when another program holds the file: wait a moment for it (about 1.4 s, the
// hold of an antivirus or backup tool), or give up at once (a retry that comes back by itself).
enum class BusyFile { wait, give_up };

// Normalises `data` in place (whatever the outcome), seals a copy and replaces `path` with it
// atomically. Refused access is tried again as `busy` says, then falls back to
// fallback_config_path() and marks the document as ahead of `path` (FileNotes::behind_file) until
// a later save to `path` succeeds. A document that stands in for
// a config.json that could not be read nor set aside (FileNotes::held_file) does not replace that
// file: the save sets the file aside first when it can by now, and fails with a message that says
// why when it cannot.
SaveResult _safe_write_json(const std::filesystem::path& path, Document& data,
                            BusyFile busy = BusyFile::wait);

// _safe_write_json(CONFIG_PATH(), cfg).
SaveResult save_config(Document& cfg);

// Reads `path` afresh and returns a document of its own; never fails. First removes stale
// temporary files beside it. A missing file gets the default document written. A damaged one (not
// a regular file, larger than MAX_CONFIG_FILE_BYTES, unreadable or not a configuration text) is
// moved to config.bak and replaced by the default document; when it cannot be moved, it is left
// untouched and the default document is returned marked as its stand-in (FileNotes::held_file),
// so that saves do not replace it either. Secret members are unsealed one by one; those that cannot
// be are kept as read (FileNotes::kept_sealed). A document that normalising changed is written
// back, but only after the file as it was has been copied to config.bak, and never when unsealed
// bytes were not text (the file was sealed under another passphrase, or altered): writing that
// back would make the loss final. `report` receives what the operator should learn.
Document load_config_from(const std::filesystem::path& path, LoadReport* report = nullptr);

// load_config_from(CONFIG_PATH(), report).
Document load_config(LoadReport* report = nullptr);

}  // namespace varnock::config
