// The words of a failed transfer for what each TLS library and proxy says, including schannel's
// texts, which Wine never produces (its schannel checks no certificate).
#include "connectors/transfer_failure.h"

#include <gtest/gtest.h>

#include <string>

namespace varnock::connectors {
namespace {

TEST(TransferFailure, EachCauseReadsAsWhatToDo) {
  const ProxyChoice direct;
  ProxyChoice proxied;
  proxied.proxy = "http://u:pw@proxy.test:8080";
  proxied.shown = "http://proxy.test:8080";
  proxied.origin = "the environment variable HTTPS_PROXY";
  const std::string via =
      " through the proxy http://proxy.test:8080 (from the environment variable HTTPS_PROXY)";
  struct Case {
    TransferFailure failure;
    const ProxyChoice& route;
    std::string start;
  };
  const Case cases[] = {
      {{CURLE_COULDNT_RESOLVE_PROXY, "Could not resolve proxy: proxy.test"},
       proxied,
       "The proxy http://proxy.test:8080 (from the environment variable HTTPS_PROXY) could not "
       "be found"},
      {{CURLE_RECV_ERROR, "CONNECT tunnel failed, response 403", 403},
       proxied,
       "The proxy http://proxy.test:8080 (from the environment variable HTTPS_PROXY) refused "
       "the connection to api.telegram.org (it answered 403)"},
      {{CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: api.telegram.org"},
       direct,
       "The name api.telegram.org could not be found. If this network reaches the internet only "
       "through a proxy"},
      {{CURLE_OPERATION_TIMEDOUT, "Operation timed out after 60000 milliseconds"},
       proxied,
       "Timed out: no answer from api.telegram.org" + via},
      {{CURLE_PEER_FAILED_VERIFICATION,
        "SSL certificate problem: self-signed certificate in certificate chain"},
       direct,
       "The certificate presented for api.telegram.org is not trusted by this computer."},
      {{CURLE_PEER_FAILED_VERIFICATION,
        "schannel: SEC_E_UNTRUSTED_ROOT (0x80090325) - The certificate chain was issued by an "
        "authority that is not trusted."},
       proxied,
       "The certificate presented for api.telegram.org is not trusted by this computer" + via},
      {{CURLE_PEER_FAILED_VERIFICATION,
        "schannel: SEC_E_WRONG_PRINCIPAL (0x80090322) - The target principal name is incorrect."},
       direct,
       "The certificate presented for api.telegram.org is made out to another name"},
      {{CURLE_SSL_CONNECT_ERROR,
        "schannel: next InitializeSecurityContext failed: CRYPT_E_REVOKED (0x80092010) - The "
        "certificate is revoked."},
       direct,
       "The certificate presented for api.telegram.org has been revoked."},
      {{CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: certificate has expired"},
       direct,
       "The certificate presented for api.telegram.org has expired or is not valid yet: check "
       "this computer's date and time."},
      {{CURLE_SSL_CONNECT_ERROR,
        "schannel: failed to receive handshake, SSL/TLS connection failed"},
       direct,
       "The secure connection (TLS) to api.telegram.org could not be set up."},
      {{CURLE_SEND_ERROR, "Failure when sending data to the peer"},
       proxied,
       "Failure when sending data to the peer" + via},
  };
  for (const Case& c : cases) {
    const std::string text = describe_transfer_failure(c.failure, "api.telegram.org", c.route);
    EXPECT_TRUE(text.starts_with(c.start)) << text;
    EXPECT_EQ(text.find("pw@"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace varnock::connectors
