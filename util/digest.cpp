/*
 * Runs a whole digest through the same construct, update, finish sequence that piecewise callers
 * use.
 */
#include "util/digest.h"

namespace varnock::util {

std::vector<unsigned char> digest_of(DigestKind kind, std::string_view bytes) {
  Digest digest(kind);
  digest.update(bytes);
  return digest.finish();
}

}  // namespace varnock::util
