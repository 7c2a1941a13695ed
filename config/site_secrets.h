// A site's own secrets: the application passphrase (the key of the sealing and the administrator
// password of the settings) and the initial password of the account "tg", chosen at installation.
// They live in the application folder, protected by the operating system (Windows: DPAPI for the
// current user; elsewhere a file only its owner can read), never in config.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnock::config {

// The shortest passphrase accepted, in characters (code points).
inline constexpr std::size_t MIN_PASSPHRASE_CHARS = 12;

struct SiteSecrets {
  std::string passphrase;
  std::string initial_password;
};

// Why a passphrase cannot be a site's (Thai, for the user), or nothing when it can: at least
// MIN_PASSPHRASE_CHARS characters of UTF-8 text without control characters. Blanks count as they
// are: the administrator prompt compares exactly.
std::optional<std::string> passphrase_problem(std::string_view passphrase);
// The same for an initial password: not empty, no control characters, and no blank at either end
// (the login window trims what is typed, so such a password could never log in).
std::optional<std::string> initial_password_problem(std::string_view password);

// The store's file in `config_dir`.
std::filesystem::path site_secrets_path(const std::filesystem::path& config_dir);

// The secrets stored in `config_dir`, or nothing when the folder holds none. Throws
// std::runtime_error (Thai) when a store exists but cannot be read or opened: starting with the
// built-in passphrase instead would make the site's configuration unreadable.
std::optional<SiteSecrets> load_site_secrets(const std::filesystem::path& config_dir);

// Stores `secrets` in `config_dir`, replacing what is there in one atomic step. Throws
// std::runtime_error (Thai) on failure; the store is then as it was.
void save_site_secrets(const std::filesystem::path& config_dir, const SiteSecrets& secrets);

// The platform's protection of the stored bytes (site_secrets_protect_*.cpp). unprotect returns
// nothing when the bytes were not protected for this user on this machine.
std::string protect_secret_bytes(std::string_view plain);
std::optional<std::string> unprotect_secret_bytes(std::string_view stored);

}  // namespace varnock::config
