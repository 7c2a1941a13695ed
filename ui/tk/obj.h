// Owning handle for a Tcl_Obj, and the conversions of text at the boundary to Tcl.
//
// Tcl 8.6 keeps characters beyond U+FFFF as surrogate pairs and NUL as C0 80 internally, so plain
// UTF-8 must never be handed to it as is (the text widget splits a raw emoji into bytes, `string
// toupper` crashes on it) and what it hands back is not always plain UTF-8. Every text crossing the
// boundary goes through to_tcl/from_tcl.
//
// Tcl objects belong to the thread of their interpreter: create, use and drop them on the UI
// thread.
#pragma once

#include <tcl.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace varnock::ui::tk {

// Holds one reference to a Tcl_Obj (or nothing). Move-only.
class Obj {
 public:
  Obj() = default;
  // Takes a new reference to `obj` (which may be a fresh object with no references yet).
  explicit Obj(Tcl_Obj* obj) noexcept : obj_(obj) {
    if (obj_ != nullptr) Tcl_IncrRefCount(obj_);
  }
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  Obj(Obj&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}
  Obj& operator=(Obj&& other) noexcept {
    if (this != &other) {
      reset();
      obj_ = std::exchange(other.obj_, nullptr);
    }
    return *this;
  }
  ~Obj() { reset(); }

  Tcl_Obj* get() const noexcept { return obj_; }
  explicit operator bool() const noexcept { return obj_ != nullptr; }
  // A second handle on the same object (Tcl values are immutable once shared).
  Obj share() const noexcept { return Obj(obj_); }

 private:
  void reset() noexcept {
    if (obj_ != nullptr) Tcl_DecrRefCount(std::exchange(obj_, nullptr));
  }

  Tcl_Obj* obj_ = nullptr;
};

// UTF-8 text into Tcl's internal form.
Obj to_tcl(std::string_view utf8);
inline Obj to_tcl(const char* utf8) {
  return to_tcl(std::string_view(utf8));
}
inline Obj to_tcl(const std::string& utf8) {
  return to_tcl(std::string_view(utf8));
}
Obj to_tcl_double(double value);
Obj to_tcl_bool(bool value);
// Raw bytes (a PNG file, say) as a Tcl byte array, never read as text.
Obj to_tcl_bytes(std::string_view bytes);
// Numbers and flags by their exact kind: a stray pointer must not turn into a flag, nor a char
// into a number, silently.
template <std::same_as<bool> B>
Obj to_tcl(B value) {
  return to_tcl_bool(value);
}
template <std::floating_point T>
Obj to_tcl(T value) {
  return to_tcl_double(static_cast<double>(value));
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) Obj to_tcl(T value) {
  if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Tcl_WideInt)) {
    // Beyond Tcl's wide integers: the decimal text, which Tcl reads as a big number.
    if (value > static_cast<T>(std::numeric_limits<Tcl_WideInt>::max())) {
      const std::string digits = std::to_string(value);
      return Obj(Tcl_NewStringObj(digits.data(), static_cast<int>(digits.size())));
    }
  }
  return Obj(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value)));
}
inline Obj to_tcl(const Obj& obj) {
  return obj.share();
}
// A Tcl list of texts.
Obj to_tcl(std::span<const std::string> items);
inline Obj to_tcl(const std::vector<std::string>& items) {
  return to_tcl(std::span<const std::string>(items));
}

// A Tcl list built from any mix of the values to_tcl accepts.
template <class... A>
Obj make_list(const A&... items) {
  Obj list(Tcl_NewListObj(0, nullptr));
  (Tcl_ListObjAppendElement(nullptr, list.get(), to_tcl(items).get()), ...);
  return list;
}

// Tcl's text of an object, as UTF-8. An unpaired surrogate (Tcl allows them) becomes U+FFFD.
std::string from_tcl(Tcl_Obj* obj);
inline std::string from_tcl(const Obj& obj) {
  return from_tcl(obj.get());
}

}  // namespace varnock::ui::tk
