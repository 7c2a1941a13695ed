// The program reads no command line.
#include "shell/startup.h"

int main() {
  return varnock::shell::run_application();
}
