// The values fixed when the program is built (never committed; see the README), and the site's own
// passphrase and initial password, which take the place of the built-in ones once the program has
// read them from the site's secrets store (config/site_secrets.h).
#pragma once

#include <string>
#include <string_view>

namespace varnock::config {

// ENC_PASSWORD: keys the sealing and guards the settings. The site's passphrase when one is in
// use, else the built-in one, under which every configuration written before sites had their own
// stays readable.
std::string enc_password();
std::string initial_password();   // password of the initial account "tg"
std::string fallback_password();  // password of the fallback account "admin"
std::string_view app_id();        // application identifier for the Windows shell

// The values compiled into this build.
std::string_view builtin_enc_password();
std::string_view builtin_initial_password();

// Makes the site's passphrase and initial password those of the process (and known to the secret
// filter). Called at start before any configuration is read, and when the administrator changes
// the passphrase; an empty `initial` keeps the one in use.
void use_site_secrets(std::string_view passphrase, std::string_view initial);
// Whether the site's secrets are in use (else the built-in ones).
bool site_secrets_in_use();
// Back to the built-in values (a site without secrets of its own; tests).
void use_builtin_secrets();

}  // namespace varnock::config
