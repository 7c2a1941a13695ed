#include "ui/dialogs/thai_catalogue.h"

namespace varnock::ui {

namespace {

// The message boxes look their labels up in the namespace ::tk, ampersand (the underlined key)
// included.
constexpr tk::Script THAI_BUTTONS = R"tcl(
namespace eval ::tk {
    ::msgcat::mcset th &OK "ตกลง"
    ::msgcat::mcset th &Cancel "ยกเลิก"
    ::msgcat::mcset th &Yes "ใช่"
    ::msgcat::mcset th &No "ไม่ใช่"
    ::msgcat::mcset th &Abort "หยุด"
    ::msgcat::mcset th &Retry "ลองใหม่"
    ::msgcat::mcset th &Ignore "ข้าม"
}
::msgcat::mclocale th
)tcl";

}  // namespace

void install_thai_message_catalogue(tk::Interp& interp) {
  if (interp.call("tk", "windowingsystem") != "x11") return;
  interp.eval(THAI_BUTTONS);
}

}  // namespace varnock::ui
