// The program reads one option at most: --new-site-secrets, whose values come from standard input
// (never the command line), or a setup's request that the running copy end (shell/setup_close.h).
#include <array>
#include <iostream>
#include <string_view>

#include "config/paths.h"
#include "shell/setup_close.h"
#include "shell/site_secrets_command.h"
#include "shell/startup.h"

namespace {

int new_site_secrets() {
  return varnock::shell::run_new_site_secrets(std::cin, std::cerr,
                                              varnock::config::CONFIG_PATH().parent_path());
}

struct Option {
  std::string_view name;
  int (*run)();
};

}  // namespace

int main(int argc, char** argv) {
  const std::array<Option, 2> options{{
      {varnock::shell::NEW_SITE_SECRETS_OPTION, new_site_secrets},
      {varnock::shell::CLOSE_FOR_SETUP_SWITCH, varnock::shell::run_close_for_setup},
  }};
  if (argc == 2) {
    for (const Option& option : options) {
      if (option.name == argv[1]) return option.run();
    }
  }
  return varnock::shell::run_application();
}
