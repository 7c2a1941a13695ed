// A certificate authority made for one test with the openssl command: its certificate, and server
// certificates it signs for the names a test asks for.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnock::test {

struct ServerCertificate {
  std::filesystem::path certificate;  // PEM
  std::filesystem::path key;          // PEM, unencrypted
};

class TestCa {
 public:
  // Throws std::runtime_error when the openssl command is missing or fails.
  TestCa();
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  // The CA's certificate, to hand to the client as its only trust anchor.
  const std::filesystem::path& ca_file() const { return ca_certificate_; }
  // A server certificate for these DNS names (an IPv4 address becomes an IP entry).
  ServerCertificate issue(const std::vector<std::string>& names);

 private:
  std::filesystem::path folder_;
  std::filesystem::path ca_certificate_, ca_key_;
  int issued_ = 0;
};

}  // namespace varnock::test
