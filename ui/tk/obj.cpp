#include "ui/tk/obj.h"

#include <algorithm>

#include "util/utf8.h"

namespace varnock::ui::tk {
namespace {

// Owns an initialised Tcl_DString.
class DString {
 public:
  DString() { Tcl_DStringInit(&ds_); }
  DString(const DString&) = delete;
  DString& operator=(const DString&) = delete;
  ~DString() { Tcl_DStringFree(&ds_); }

  Tcl_DString* get() noexcept { return &ds_; }
  std::string_view view() const noexcept {
    return {Tcl_DStringValue(&ds_), static_cast<std::size_t>(Tcl_DStringLength(&ds_))};
  }

 private:
  Tcl_DString ds_;
};

// A reference to Tcl's "utf-8" encoding, released on every path. Looked up per conversion (a hash
// lookup) rather than cached in a static, so nothing of Tcl is touched at process exit.
class Utf8Encoding {
 public:
  Utf8Encoding() : encoding_(Tcl_GetEncoding(nullptr, "utf-8")) {}
  Utf8Encoding(const Utf8Encoding&) = delete;
  Utf8Encoding& operator=(const Utf8Encoding&) = delete;
  ~Utf8Encoding() { Tcl_FreeEncoding(encoding_); }

  Tcl_Encoding get() const noexcept { return encoding_; }

 private:
  Tcl_Encoding encoding_;
};

// Plain ASCII without NUL is the same in both forms and needs no conversion.
bool is_plain_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b != 0 && b < 0x80;
  });
}

int tcl_size(std::size_t size) {
  return static_cast<int>(size);
}

// Tcl lets a widget hold half a surrogate pair (a ttk::entry's BackSpace after an emoji removes
// only its second half); Tcl hands it out in its three-byte form ED A0..BF xx, which is not UTF-8.
// Each becomes one U+FFFD; any other invalid byte likewise.
std::string replace_invalid(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead == 0xED && pos + 2 < text.size() &&
        (static_cast<unsigned char>(text[pos + 1]) & 0xE0) == 0xA0 &&
        (static_cast<unsigned char>(text[pos + 2]) & 0xC0) == 0x80) {
      util::append_utf8(out, 0xFFFD);
      pos += 3;
      continue;
    }
    util::append_utf8(out, util::next_code_point(text, pos));
  }
  return out;
}

}  // namespace

Obj to_tcl(std::string_view utf8) {
  if (is_plain_ascii(utf8)) return Obj(Tcl_NewStringObj(utf8.data(), tcl_size(utf8.size())));
  const Utf8Encoding encoding;
  DString converted;
  Tcl_ExternalToUtfDString(encoding.get(), utf8.data(), tcl_size(utf8.size()), converted.get());
  const std::string_view text = converted.view();
  return Obj(Tcl_NewStringObj(text.data(), tcl_size(text.size())));
}

Obj to_tcl_double(double value) {
  return Obj(Tcl_NewDoubleObj(value));
}

Obj to_tcl_bool(bool value) {
  return Obj(Tcl_NewBooleanObj(value ? 1 : 0));
}

Obj to_tcl_bytes(std::string_view bytes) {
  return Obj(Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 tcl_size(bytes.size())));
}

Obj to_tcl(std::span<const std::string> items) {
  Obj list(Tcl_NewListObj(0, nullptr));
  for (const std::string& item : items) {
    Tcl_ListObjAppendElement(nullptr, list.get(), to_tcl(item).get());
  }
  return list;
}

std::string from_tcl(Tcl_Obj* obj) {
  if (obj == nullptr) return {};
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj, &length);
  const std::string_view internal(bytes, static_cast<std::size_t>(length));
  if (is_plain_ascii(internal)) return std::string(internal);
  const Utf8Encoding encoding;
  DString converted;
  Tcl_UtfToExternalDString(encoding.get(), bytes, length, converted.get());
  const std::string_view text = converted.view();
  if (!util::is_valid_utf8(text)) return replace_invalid(text);
  return std::string(text);
}

}  // namespace varnock::ui::tk
