/*
 * Computes SHA-1 or SHA-256 through CNG. The constructor opens the provider, asks it for the
 * digest length and creates the hash; update feeds that hash and finish writes out as many bytes
 * as the length says. A failed update is only recorded, and finish reports it by throwing.
 */
#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>

#include "util/digest.h"

namespace varnock::util {

struct Digest::State {
  struct CloseAlgorithm {
    void operator()(BCRYPT_ALG_HANDLE h) const { BCryptCloseAlgorithmProvider(h, 0); }
  };
  struct DestroyHash {
    void operator()(BCRYPT_HASH_HANDLE h) const { BCryptDestroyHash(h); }
  };
  // Declared before the hash: members are destroyed in reverse order, so the hash goes before the
  // provider it was made from.
  std::unique_ptr<void, CloseAlgorithm> algorithm;
  std::unique_ptr<void, DestroyHash> hash;
  DWORD length = 0;
  bool failed = false;
};

namespace {
// NTSTATUS is signed, and warnings and errors have the top bit set, so they are negative.
bool ok(NTSTATUS status) {
  return status >= 0;
}
}  // namespace

Digest::Digest(DigestKind kind) : state_(std::make_unique<State>()) {
  const wchar_t* name = kind == DigestKind::sha1 ? BCRYPT_SHA1_ALGORITHM : BCRYPT_SHA256_ALGORITHM;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  DWORD got = 0;
  bool created = ok(BCryptOpenAlgorithmProvider(&algorithm, name, nullptr, 0));
  // Owned at once, so that a throw further down still closes the provider.
  if (created) state_->algorithm.reset(algorithm);
  created = created && ok(BCryptGetProperty(algorithm, BCRYPT_HASH_LENGTH,
                                            reinterpret_cast<PUCHAR>(&state_->length),
                                            sizeof state_->length, &got, 0));
  created = created && ok(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
  if (!created)
    throw std::runtime_error(kind == DigestKind::sha1 ? "SHA-1 is not available"
                                                      : "SHA-256 is not available");
  state_->hash.reset(hash);
}

Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

void Digest::update(std::string_view bytes) {
  while (!bytes.empty()) {
    // CNG takes a ULONG length, so longer input goes in pieces of at most 1 GiB: 2.5 GiB becomes
    // 1, 1 and 0.5.
    const auto piece = static_cast<ULONG>(bytes.size() > 0x40000000 ? 0x40000000 : bytes.size());
    // BCryptHashData takes a non-const pointer but only reads the input.
    auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
    if (!ok(BCryptHashData(state_->hash.get(), input, piece, 0))) state_->failed = true;
    bytes.remove_prefix(piece);
  }
}

std::vector<unsigned char> Digest::finish() {
  std::vector<unsigned char> out(state_->length);
  if (state_->failed || !ok(BCryptFinishHash(state_->hash.get(), out.data(), state_->length, 0)))
    throw std::runtime_error("the digest could not be computed");
  return out;
}

}  // namespace varnock::util
