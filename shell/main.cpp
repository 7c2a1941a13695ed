// The program reads one switch: a setup's request that the running copy end (shell/setup_close.h).
#include <cstring>

#include "shell/setup_close.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], varnock::shell::CLOSE_FOR_SETUP_SWITCH) == 0)
    return varnock::shell::run_close_for_setup();
  return varnock::shell::run_application();
}
