// The modal prompt for new secrets: a text above a few masked entries, each with its label, and
// OK and Cancel. It serves the site's secrets at first start, the administrator's new passphrase
// and the new password that the initial account must choose.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/site_secrets.h"
#include "ui/tk/interp.h"

namespace varnock::ui {

// `::varnock::ask_secrets parent title text labels` shows the window "<parent>.varnock_secrets"
// (entries .e0, .e1, ..., buttons .buttons.ok and .buttons.cancel), sized by its content, and
// returns {ok value0 value1 ...} or {cancel}. Enter means OK; Escape and closing mean Cancel.
inline constexpr std::string_view SECRETS_PROMPT_COMMAND = "::varnock::ask_secrets";

// Why the typed values cannot be taken (Thai), or nothing when they can.
using SecretCheck = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

// Asks until the values pass `check` (each refusal is shown in an error box, and the prompt comes
// back empty) or the prompt is cancelled (nothing).
std::optional<std::vector<std::string>> ask_secrets(tk::Interp& interp, const std::string& parent,
                                                    std::string_view title, std::string_view text,
                                                    const std::vector<std::string>& labels,
                                                    const SecretCheck& check);

// The site's passphrase and the initial password, each typed twice.
std::optional<config::SiteSecrets> ask_site_secrets(tk::Interp& interp, const std::string& parent);

// A new administrator passphrase, typed twice; it must differ from the one in use.
std::optional<std::string> ask_new_passphrase(tk::Interp& interp, const std::string& parent);

// A new password in place of `old_password`, typed twice; the old one is refused.
std::optional<std::string> ask_new_password(tk::Interp& interp, const std::string& parent,
                                            std::string_view old_password);

}  // namespace varnock::ui
