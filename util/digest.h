// SHA-1 and SHA-256 from the platform's own library: OpenSSL's libcrypto on Linux, CNG (BCrypt)
// on Windows.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace varnock::util {

enum class DigestKind { sha1, sha256 };

// A digest over bytes given in pieces.
class Digest {
 public:
  // Throws std::runtime_error when the platform does not provide the algorithm.
  explicit Digest(DigestKind kind);
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  ~Digest();

  void update(std::string_view bytes);
  // The digest of everything given; the object is spent afterwards.
  std::vector<unsigned char> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of `bytes` in one call.
std::vector<unsigned char> digest_of(DigestKind kind, std::string_view bytes);

}  // namespace varnock::util
