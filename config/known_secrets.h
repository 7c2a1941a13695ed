// Makes the secrets a configuration document holds known to the program's secret filter
// (util/secret_filter.h), so that no line or message box shows them even when a library's text
// quotes one.
#pragma once

#include <vector>

#include "config/document.h"

namespace varnock::config {

// The database password, every bot token (the default target's, the units', the jobs' and the alert
// target's), the user and password of the proxy setting, and the application passphrase. Values
// still sealed are skipped: they are not the secret. `records` holds the job records when the
// document keeps them apart from `root`.
void make_secrets_known(const Json& root, const std::vector<JobRecord>* records);

}  // namespace varnock::config
