// Copies of the icon assets in the logo folder, kept equal to the shipped ones by content.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnock::shell {

// The SHA-1 digest of the whole file as 40 lower-case hexadecimal digits; empty text when the
// file cannot be read for any reason.
std::string _sha1(const std::filesystem::path& file);

// Copies every asset of ASSET_FILES found in `assets_dir` into `logo_dir` (created first) when the
// copy there is missing or differs by digest. Returns the names copied, in ASSET_FILES order.
// Never fails: an asset that cannot be read or written is skipped.
std::vector<std::string> copy_logo_assets(const std::filesystem::path& assets_dir,
                                          const std::filesystem::path& logo_dir);

// copy_logo_assets from the resources folder's "assets" into get_logo_dir().
std::vector<std::string> ensure_logo_assets();

}  // namespace varnock::shell
