// `varnock --new-site-secrets`: the site's passphrase and the initial password of "tg" for an
// unattended install, read from standard input (one line each), never from the command line,
// where other users and logs would see them.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string_view>

namespace varnock::shell {

inline constexpr std::string_view NEW_SITE_SECRETS_OPTION = "--new-site-secrets";

enum SiteSecretsExit : int {
  stored = 0,
  refused = 2,         // a line missing, too short a passphrase, a password that cannot log in
  already_chosen = 3,  // the site has its secrets: the administrator settings change them
  not_stored = 4,      // the store could not be written
};

// Reads the two lines from `in`, checks and stores them in `config_dir`. Says what happened on
// `err`, never quoting what was read.
int run_new_site_secrets(std::istream& in, std::ostream& err,
                         const std::filesystem::path& config_dir);

}  // namespace varnock::shell
