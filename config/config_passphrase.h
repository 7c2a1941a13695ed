// Which passphrase a config.json was sealed under, and sealing it anew under the one in use.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "config/config_file.h"
#include "config/document.h"

namespace varnock::config {

// config.json as parsed JSON, sealed members as they stand in the file; nothing when it is missing
// or cannot be read as a configuration text (the loader sets such a file aside).
std::optional<Json> read_config_json(const std::filesystem::path& path);

// True when the file's sealed members open under `passphrase` (sealing.h, opens_as_text).
bool opens_under(const Json& file, std::string_view passphrase);

// Reads `path` under `file_passphrase` and writes it sealed under the passphrase in use, in one
// atomic save, after keeping the file as it was as config.bak. A kill at any moment leaves a
// config.json that opens under one of the two. On failure config.json is as it was.
SaveResult reseal_config_file(const std::filesystem::path& path, std::string_view file_passphrase);

// The administrator's change of the passphrase: `document` (the whole configuration) is saved to
// `path` sealed under `new_passphrase` in one atomic save, then the site's store in the folder of
// `path` takes the new passphrase (and the initial password in use). When either step fails,
// the passphrase in use, the store and the file stay as they were, and the message says why.
SaveResult change_passphrase(Document& document, const std::filesystem::path& path,
                             std::string_view new_passphrase);

}  // namespace varnock::config
