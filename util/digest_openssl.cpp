/*
 * Computes SHA-1 or SHA-256 through OpenSSL's EVP interface. The constructor starts the context,
 * update feeds it and finish reads the result. A failed update is only recorded; finish turns it
 * into the exception.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "util/digest.h"

namespace varnock::util {

struct Digest::State {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context{EVP_MD_CTX_new()};
  bool failed = false;
};

Digest::Digest(DigestKind kind) : state_(std::make_unique<State>()) {
  const EVP_MD* algorithm = kind == DigestKind::sha1 ? EVP_sha1() : EVP_sha256();
  if (!state_->context || EVP_DigestInit_ex(state_->context.get(), algorithm, nullptr) != 1)
    throw std::runtime_error(kind == DigestKind::sha1 ? "SHA-1 is not available"
                                                      : "SHA-256 is not available");
}

// Defaulted here rather than in the header, because deleting State through unique_ptr needs its
// full definition.
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

void Digest::update(std::string_view bytes) {
  if (EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1)
    state_->failed = true;
}

std::vector<unsigned char> Digest::finish() {
  // Sized for the longest digest, then cut to the length reported: 20 bytes for SHA-1, 32 for
  // SHA-256.
  std::vector<unsigned char> out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (state_->failed || EVP_DigestFinal_ex(state_->context.get(), out.data(), &length) != 1)
    throw std::runtime_error("the digest could not be computed");
  out.resize(length);
  return out;
}

}  // namespace varnock::util
