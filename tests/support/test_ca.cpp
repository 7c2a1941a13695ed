#include "tests/support/test_ca.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "tests/support/test_env.h"

namespace varnock::test {
namespace {

// Paths come from make_temp_dir and hold no quote.
std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

void openssl(const std::string& arguments, const std::filesystem::path& log) {
  const std::string command = "openssl " + arguments + " >" + quoted(log) + " 2>&1";
  if (std::system(command.c_str()) != 0) {  // NOLINT(cert-env33-c): fixed arguments
    std::ifstream in(log);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    throw std::runtime_error("openssl failed: " + arguments + "\n" + said);
  }
}

bool is_ipv4(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

TestCa::TestCa() : folder_(make_temp_dir("varnock-ca-")) {
  ca_certificate_ = folder_ / "ca.pem";
  ca_key_ = folder_ / "ca.key";
  openssl("req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Varnock Test CA' -keyout " +
              quoted(ca_key_) + " -out " + quoted(ca_certificate_) +
              " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign",
          folder_ / "ca.log");
}

TestCa::~TestCa() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

ServerCertificate TestCa::issue(const std::vector<std::string>& names) {
  const std::string stem = "server" + std::to_string(++issued_);
  ServerCertificate issued{folder_ / (stem + ".pem"), folder_ / (stem + ".key")};
  const std::filesystem::path request = folder_ / (stem + ".csr");
  const std::filesystem::path extensions = folder_ / (stem + ".ext");
  {
    std::ofstream out(extensions);
    out << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=";
    for (std::size_t i = 0; i < names.size(); ++i)
      out << (i ? "," : "") << (is_ipv4(names[i]) ? "IP:" : "DNS:") << names[i];
    out << "\n";
  }
  const std::filesystem::path log = folder_ / (stem + ".log");
  openssl("req -newkey rsa:2048 -nodes -subj '/CN=" + names.front() + "' -keyout " +
              quoted(issued.key) + " -out " + quoted(request),
          log);
  openssl("x509 -req -days 2 -in " + quoted(request) + " -CA " + quoted(ca_certificate_) +
              " -CAkey " + quoted(ca_key_) + " -CAcreateserial -extfile " + quoted(extensions) +
              " -out " + quoted(issued.certificate),
          log);
  return issued;
}

}  // namespace varnock::test
