/*
 * Turns a failed transfer into one message, judging the proxy's refusal before libcurl's error
 * code. Certificate trouble is sorted by searching libcurl's text for known marks, because the
 * code alone does not tell an expired certificate from a wrong name. The wording comes from
 * templates filled with the host and the route; libcurl's own text is added after the filling, so
 * braces in it stay as they are.
 */
#include "connectors/transfer_failure.h"

#include <algorithm>
#include <array>

#include "util/ascii_text.h"

namespace varnock::connectors {
namespace {

using util::replace_all;

// Added only on a direct route, when the host cannot be reached or its name found; with a proxy
// already in use it would mislead.
constexpr std::string_view PROXY_ADVICE =
    "If this network reaches the internet only through a proxy, name it in ⚙️SetTG (proxy) or "
    "in "
    "Windows' Internet Options.";

constexpr std::string_view INSPECTING_PROXY_ADVICE =
    "A proxy or firewall that inspects HTTPS shows its own certificate: it must be installed as "
    "a trusted root certificate on this computer.";

constexpr std::string_view ANSWERED_IN_ITS_PLACE_ADVICE =
    "Check the address; a proxy or firewall may be answering in its place.";

// What libcurl's TLS back ends (OpenSSL, schannel) say about a certificate, by kind.
struct CertificateWords {
  std::array<std::string_view, 5> marks;  // any of these in libcurl's text, case ignored
  std::string_view words;                 // "{host}" and "{via}" are filled in
  std::string_view advice;
};

// Searched from the top and the first match wins: a text holding both "does not match" and
// "expired" is told as a wrong name. Marks must be lower case, since they are looked up in lowered
// text. The last entry has no marks and takes whatever is left, so a new kind belongs above it.
constexpr std::array<CertificateWords, 4> CERTIFICATE_WORDS = {{
    {{"subject name", "does not match", "doesn't match", "sec_e_wrong_principal",
      "cert_e_cn_no_match"},
     "The certificate presented for {host} is made out to another name{via}: the answer did not "
     "come from {host}. ",
     ANSWERED_IN_ITS_PLACE_ADVICE},
    {{"expired", "not yet valid", "cert_e_expired", "sec_e_cert_expired", "cert_e_validityperiod"},
     "The certificate presented for {host} has expired or is not valid yet{via}: check this "
     "computer's date and time.",
     {}},
    {{"revoked", "crypt_e_revoked", "", "", ""},
     "The certificate presented for {host} has been revoked{via}.",
     {}},
    {{"", "", "", "", ""},
     "The certificate presented for {host} is not trusted by this computer{via}. ",
     INSPECTING_PROXY_ADVICE},
}};

// Each replacement runs over the whole text so far, including what the earlier ones put in. A
// template may leave out any of the marks, so callers can pass the same host and route every time.
std::string fill(std::string_view words, std::string_view host, const ProxyChoice& route) {
  std::string text(words);
  replace_all(text, "{via}", through_proxy_text(route));
  replace_all(text, "{host}", host);
  replace_all(text, "{proxy}", route.shown);
  replace_all(text, "{origin}", route.origin);
  return text;
}

std::string certificate_failure(const TransferFailure& failure, std::string_view host,
                                const ProxyChoice& route) {
  const std::string said = util::ascii_lower(failure.curl_text);
  for (const CertificateWords& kind : CERTIFICATE_WORDS) {
    // An empty first mark makes an entry the fallback, so a real kind must fill its first slot.
    const bool fallback = kind.marks[0].empty();
    // Empty padding is skipped: a search for an empty string succeeds at position 0 and would make
    // every kind match.
    const bool matches = std::any_of(kind.marks.begin(), kind.marks.end(), [&](auto mark) {
      return !mark.empty() && said.find(mark) != std::string::npos;
    });
    if (fallback || matches) {
      return fill(kind.words, host, route) + std::string(kind.advice) + " (" +
             std::string(failure.curl_text) + ")";
    }
  }
  // Reached only if the table loses its fallback entry.
  return {};
}

// The proxy answered CONNECT with something other than 2xx.
std::string proxy_refusal(const TransferFailure& failure, std::string_view host,
                          const ProxyChoice& route) {
  // 407 has its own words because a user and password can cure it; another answer, such as 403, is
  // quoted by its number.
  if (failure.proxy_answer == 407) {
    return fill(
        "The proxy {proxy} (from {origin}) refused the connection: it asks for a sign-in (407 "
        "Proxy Authentication Required) and did not accept the one given. Give a user and "
        "password in ⚙️SetTG (proxy), or ask for this computer to be let through.",
        host, route);
  }
  return fill("The proxy {proxy} (from {origin}) refused the connection to {host} (it answered " +
                  std::to_string(failure.proxy_answer) +
                  "): ask for {host} to be allowed through the proxy.",
              host, route);
}

}  // namespace

std::string describe_transfer_failure(const TransferFailure& failure, std::string_view host,
                                      const ProxyChoice& route) {
  const bool proxied = !route.proxy.empty();
  // Comes before the switch so that a refused CONNECT is told as the proxy's doing, whatever code
  // libcurl gave. An answer of 0 or 200 passes on to the switch, so a TLS failure inside an
  // accepted tunnel is still described as one.
  if (proxied && failure.proxy_answer >= 300) return proxy_refusal(failure, host, route);
  switch (failure.code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
      return fill(
          "The proxy {proxy} (from {origin}) could not be found: its name is not known "
          "on this network. Check the proxy's address.",
          host, route);
    case CURLE_COULDNT_CONNECT:
      // Through a proxy, the connection that failed is the one to the proxy, so the message names
      // it and not the host.
      if (proxied) {
        return fill(
            "The proxy {proxy} (from {origin}) is unreachable: nothing accepted the "
            "connection there. Check the proxy's address and that it is running.",
            host, route);
      }
      return fill(
                 "Could not connect to {host}: the connection was refused or no route leads "
                 "there. ",
                 host, route) +
             std::string(PROXY_ADVICE);
    case CURLE_COULDNT_RESOLVE_HOST:
      return fill("The name {host} could not be found{via}. ", host, route) +
             std::string(proxied ? std::string_view{} : PROXY_ADVICE);
    case CURLE_OPERATION_TIMEDOUT:
      return fill(
          "Timed out: no answer from {host}{via} in time. Check the network, the "
          "firewall or the proxy.",
          host, route);
    case CURLE_PEER_FAILED_VERIFICATION:
      return certificate_failure(failure, host, route);
    case CURLE_SSL_CONNECT_ERROR: {
      // schannel reports some certificate failures here.
      const std::string said = util::ascii_lower(failure.curl_text);
      // For example, "SEC_E_UNTRUSTED_ROOT" holds "sec_e_" once lowered and ends at the table's
      // fallback, "not trusted by this computer".
      if (said.find("sec_e_") != std::string::npos || said.find("cert_e_") != std::string::npos ||
          said.find("crypt_e_") != std::string::npos ||
          said.find("certificate") != std::string::npos) {
        return certificate_failure(failure, host, route);
      }
      return fill("The secure connection (TLS) to {host} could not be set up{via}. ", host, route) +
             std::string(INSPECTING_PROXY_ADVICE) + " (" + std::string(failure.curl_text) + ")";
    }
    default:
      // Codes without wording of their own keep libcurl's text, with only the proxy added.
      return std::string(failure.curl_text) + through_proxy_text(route);
  }
}

}  // namespace varnock::connectors
