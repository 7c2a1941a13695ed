// Before the configuration is loaded: the site's secrets become those of the process, and a
// config.json that they do not open is dealt with.
#pragma once

#include <string>
#include <vector>

#include "ui/tk/interp.h"

namespace varnock::shell {

// 1. The site's secrets from the store, when it has them.
// 2. Without them and without a config.json (a silent install): asks for them before anything
//    else, and stores them. Cancelling ends the run (false).
//    Without them but with a config.json (an installation from before sites had their own), the
//    built-in passphrase stays in use; the administrator settings offer to change it.
// 3. A config.json that the passphrase in use does not open: when the built-in one does (a site
//    that chose its secrets after the file was written), it is sealed anew under the site's. When
//    neither does (a file copied from another PC or user), asks for the passphrase it was sealed
//    under and seals it anew; the file is not touched until then. Cancelling sets the file aside
//    as config.bak, as the loader does a damaged one, and the run goes on with the default
//    document.
// `warnings` receives the lines for the log. False also when the store cannot be read (after
// saying so).
bool prepare_site_secrets(ui::tk::Interp& interp, std::vector<std::string>& warnings);

}  // namespace varnock::shell
