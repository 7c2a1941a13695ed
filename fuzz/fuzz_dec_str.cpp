// Unseals arbitrary text and checks the sealing properties: unsealed text is valid UTF-8, sealing
// then unsealing gives text back exactly (and bytes that are not text not at all), and blanks
// inside the Base64 change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/sealing.h"
#include "util/utf8.h"

namespace {

using varnock::config::Json;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

const varnock::config::SealingKey& key() {
  static const varnock::config::SealingKey k = varnock::config::_kdf("fuzzing-passwd!");
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  for (const std::string& candidate : {text, "enc$" + text}) {
    const auto plain = varnock::config::_dec_str(Json(candidate), key());
    if (plain && plain->is_string() && candidate.starts_with("enc$") &&
        !varnock::util::is_valid_utf8(plain->get_ref<const std::string&>()))
      fail("unsealed text is not valid UTF-8");
  }

  const Json sealed = varnock::config::_enc_str(Json(text), key());
  const auto back = varnock::config::_dec_str(sealed, key());
  if (!varnock::util::is_valid_utf8(text)) {
    // Bytes that are not text never unseal into a made-up value.
    if (back) fail("bytes that are not text unsealed");
    return 0;
  }
  if (!back) fail("a sealed value does not unseal");
  if (back->get<std::string>() != text) fail("sealing then unsealing changed the text");

  if (!text.empty()) {
    const std::string& s = sealed.get_ref<const std::string&>();
    const std::size_t step = 1 + static_cast<unsigned char>(text[0]) % 7;
    std::string spaced = "enc$";
    for (std::size_t i = 4; i < s.size(); ++i) {
      spaced += s[i];
      if (i % step == 0) spaced += (i & 1) ? " " : "\r\n";
    }
    const auto spaced_back = varnock::config::_dec_str(Json(spaced), key());
    if (!spaced_back || *spaced_back != *back) fail("blanks inside the Base64 changed the value");
  }
  return 0;
}
