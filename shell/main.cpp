// The only option, --new-site-secrets, reads its values from standard input; otherwise the
// command line is not read.
#include <iostream>
#include <string_view>

#include "config/paths.h"
#include "shell/site_secrets_command.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == varnock::shell::NEW_SITE_SECRETS_OPTION)
    return varnock::shell::run_new_site_secrets(std::cin, std::cerr,
                                                varnock::config::CONFIG_PATH().parent_path());
  return varnock::shell::run_application();
}
