/*
 * Asks for a password through a Tcl procedure and hands the result to C++ as an optional string.
 * The procedure builds the window, then waits in vwait until a button, key or window closing sets
 * ::varnock::password_answer. Events go on being handled during that wait, so the parent may be
 * gone when ask_password returns; LoginDialog checks exists() for this reason. The Destroy binding
 * sets the answer to cancel if there is none yet, without which the wait would not end when the
 * window is destroyed from outside.
 */
#include "ui/dialogs/password_prompt.h"

#include <vector>

namespace varnock::ui {

namespace {

// The prompt's own Tcl: fixed text of the program; the title and text arrive as arguments. The
// typed text lives only in the entry and the result, never in a variable that outlives the call.
constexpr tk::Script PROMPT_SCRIPT = R"tcl(
namespace eval ::varnock {}
proc ::varnock::ask_password {parent title text} {
    set w [expr {$parent eq "." ? "" : $parent}].varnock_password
    if {[winfo exists $w]} {destroy $w}
    set ::varnock::password_answer ""
    # Points, not pixels: 0.75 of the pixels at 96 DPI, so the pads grow with the screen's DPI.
    toplevel $w -padx 9p -pady 9p
    wm withdraw $w
    wm title $w $title
    wm resizable $w 0 0
    if {[winfo viewable $parent]} {wm transient $w $parent}
    set ok [string map {& {}} [namespace eval ::tk {::msgcat::mc &OK}]]
    set cancel [string map {& {}} [namespace eval ::tk {::msgcat::mc &Cancel}]]
    ttk::label $w.text -text $text
    ttk::entry $w.entry -show * -width 30
    ttk::frame $w.buttons
    ttk::button $w.buttons.ok -text $ok -command {set ::varnock::password_answer ok}
    ttk::button $w.buttons.cancel -text $cancel -command {set ::varnock::password_answer cancel}
    pack $w.text -anchor w -pady {0 4.5p}
    pack $w.entry -fill x
    pack $w.buttons -pady {7.5p 0}
    pack $w.buttons.ok $w.buttons.cancel -side left -padx 3p
    bind $w <Return> {set ::varnock::password_answer ok}
    bind $w <KP_Enter> {set ::varnock::password_answer ok}
    bind $w <Escape> {set ::varnock::password_answer cancel}
    bind $w <Destroy> {if {"%W" eq [winfo toplevel %W] && $::varnock::password_answer eq ""} {
        set ::varnock::password_answer cancel}}
    wm protocol $w WM_DELETE_WINDOW {set ::varnock::password_answer cancel}
    ::tk::PlaceWindow $w widget $parent
    focus $w.entry
    catch {grab set $w}
    vwait ::varnock::password_answer
    set answer $::varnock::password_answer
    set typed ""
    if {[winfo exists $w]} {
        if {$answer eq "ok"} {set typed [$w.entry get]}
        catch {grab release $w}
        destroy $w
    }
    if {$answer ne "ok"} {return [list cancel {}]}
    return [list ok $typed]
}
)tcl";

}  // namespace

void install_password_prompt(tk::Interp& interp) {
  // An existing command is kept, so repeated calls define nothing again and a replacement
  // installed earlier stays in force.
  if (!interp.call("info", "commands", PASSWORD_PROMPT_COMMAND).empty()) return;
  interp.eval(PROMPT_SCRIPT);
}

std::optional<std::string> ask_password(tk::Interp& interp, const std::string& parent,
                                        std::string_view title, std::string_view text) {
  install_password_prompt(interp);
  const std::vector<std::string> answer =
      interp.call_list(PASSWORD_PROMPT_COMMAND, parent, title, text);
  // A cancelled prompt also returns two elements, so the first one decides; the size is checked
  // before either is read.
  if (answer.size() != 2 || answer[0] != "ok") return std::nullopt;
  // OK on an empty entry gives an empty string, which callers can tell from the nullopt of a
  // cancelled prompt.
  return answer[1];
}

}  // namespace varnock::ui
