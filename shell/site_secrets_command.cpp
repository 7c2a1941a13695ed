/*
 * Stores a site's passphrase and initial password from two input lines, unless secrets are already
 * there. Both values are checked before either is saved, and the exit code tells the installer
 * where the run stopped.
 */
#include "shell/site_secrets_command.h"

#include <exception>
#include <optional>
#include <string>

#include "config/site_secrets.h"

namespace varnock::shell {

namespace {

// One line without its line break; a pipe from Windows ends lines with CR LF.
std::optional<std::string> read_line(std::istream& in) {
  std::string line;
  // Nothing comes back only when the input ends before any character. An empty line is returned as
  // empty text and left to the checks on the values.
  if (!std::getline(in, line) && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int run_new_site_secrets(std::istream& in, std::ostream& err,
                         const std::filesystem::path& config_dir) {
  try {
    if (config::load_site_secrets(config_dir)) {
      err << "Varnock: this user already has site secrets; change the passphrase in the "
             "administrator settings (Ctrl+Shift+B) instead\n";
      return already_chosen;
    }
  } catch (const std::exception& failure) {
    err << "Varnock: " << failure.what() << '\n';
    // A store that cannot be read counts as chosen, so that secrets it may hold are not
    // overwritten.
    return already_chosen;
  }
  const std::optional<std::string> passphrase = read_line(in);
  const std::optional<std::string> initial = read_line(in);
  if (!passphrase || !initial) {
    err << "Varnock: expected two lines on standard input: the passphrase, then the initial "
           "password of \"tg\"\n";
    return refused;
  }
  std::optional<std::string> problem = config::passphrase_problem(*passphrase);
  // Looked at only once the passphrase passes, so one problem is reported at a time.
  if (!problem) problem = config::initial_password_problem(*initial);
  if (problem) {
    err << "Varnock: " << *problem << '\n';
    return refused;
  }
  try {
    config::save_site_secrets(config_dir, {*passphrase, *initial});
  } catch (const std::exception& failure) {
    err << "Varnock: " << failure.what() << '\n';
    return not_stored;
  }
  return stored;
}

}  // namespace varnock::shell
