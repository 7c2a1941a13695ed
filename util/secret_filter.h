// The last step before a text is shown or written: every secret the program holds (bot tokens,
// passwords, proxy sign-ins, the passphrase) replaced by "***", as given and in the
// percent-encoded forms a URL or a library's text gives it. Texts from libraries (libcurl,
// Connector/C, the system) may quote what they were handed, so they are not trusted to leave
// secrets out.
#pragma once

#include <cstddef>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::util {

class SecretFilter {
 public:
  // Shorter secrets are not replaced: masking two or three characters would garble the words and
  // numbers of every line, and so short a secret is guessed rather than read.
  static constexpr std::size_t MIN_SECRET_BYTES = 4;
  // Bounds the memory and the time of scrub() whatever the configuration holds.
  static constexpr std::size_t MAX_FORMS = 16384;
  static constexpr std::string_view MASK = "***";

  // Learns `secret` and its encoded forms; known ones are not added twice. Thread-safe.
  void remember(std::string_view secret);
  // `text` with every known form replaced by MASK, the longest forms first. Thread-safe.
  std::string scrub(std::string_view text) const;

 private:
  mutable std::shared_mutex mutex_;
  std::vector<std::string> forms_;  // longest first
};

// The program's one filter. The secrets become known where the configuration is loaded and
// saved and where a delivery reads the environment's proxy, and they must be masked wherever a
// line leaves, on any thread: the log pane and app.log, message boxes. Those places share no
// owner (the main window loads its own document, job runs have threads of their own), so the
// filter is process-wide, here and nowhere else.
SecretFilter& process_secret_filter();

}  // namespace varnock::util
