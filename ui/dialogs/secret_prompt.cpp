/*
 * Collects new secrets in a modal Tk window written in Tcl and judges them in C++. ask_secrets
 * defines the Tcl command on first use, calls it and passes the typed values to a check; a refusal
 * leads to another round, a cancel to an empty result. The functions built on it supply texts,
 * labels and a check, and keep one value of each pair typed twice. The Tcl side waits in vwait, so
 * other events of the application run before the call returns.
 */
#include "ui/dialogs/secret_prompt.h"

#include "config/install_settings.h"
#include "ui/tk/message_box.h"

namespace varnock::ui {

namespace {

// The prompt's own Tcl: title, text and labels arrive as arguments; the typed values live only in
// the entries and the result.
constexpr tk::Script PROMPT_SCRIPT = R"tcl(
namespace eval ::varnock {}
proc ::varnock::ask_secrets {parent title text labels} {
    set w [expr {$parent eq "." ? "" : $parent}].varnock_secrets
    if {[winfo exists $w]} {destroy $w}
    set ::varnock::secrets_answer ""
    # Points, not pixels, so the pads grow with the screen's DPI.
    toplevel $w -padx 9p -pady 9p
    wm withdraw $w
    wm title $w $title
    wm resizable $w 0 0
    if {[winfo viewable $parent]} {wm transient $w $parent}
    set ok [string map {& {}} [namespace eval ::tk {::msgcat::mc &OK}]]
    set cancel [string map {& {}} [namespace eval ::tk {::msgcat::mc &Cancel}]]
    ttk::label $w.text -text $text -wraplength [expr {[font measure TkDefaultFont 0] * 48}] \
        -justify left
    pack $w.text -anchor w -pady {0 4.5p}
    set i 0
    foreach label $labels {
        ttk::label $w.l$i -text $label
        ttk::entry $w.e$i -show * -width 32
        pack $w.l$i -anchor w -pady {3p 0}
        pack $w.e$i -fill x
        incr i
    }
    ttk::frame $w.buttons
    ttk::button $w.buttons.ok -text $ok -command {set ::varnock::secrets_answer ok}
    ttk::button $w.buttons.cancel -text $cancel -command {set ::varnock::secrets_answer cancel}
    pack $w.buttons -pady {7.5p 0}
    pack $w.buttons.ok $w.buttons.cancel -side left -padx 3p
    bind $w <Return> {set ::varnock::secrets_answer ok}
    bind $w <KP_Enter> {set ::varnock::secrets_answer ok}
    bind $w <Escape> {set ::varnock::secrets_answer cancel}
    bind $w <Destroy> {if {"%W" eq [winfo toplevel %W] && $::varnock::secrets_answer eq ""} {
        set ::varnock::secrets_answer cancel}}
    wm protocol $w WM_DELETE_WINDOW {set ::varnock::secrets_answer cancel}
    ::tk::PlaceWindow $w widget $parent
    focus $w.e0
    catch {grab set $w}
    vwait ::varnock::secrets_answer
    set answer $::varnock::secrets_answer
    set result [list cancel]
    if {[winfo exists $w]} {
        if {$answer eq "ok"} {
            set result [list ok]
            for {set k 0} {$k < $i} {incr k} {lappend result [$w.e$k get]}
        }
        catch {grab release $w}
        destroy $w
    }
    return $result
}
)tcl";

// The lookup yields an empty string until the command exists, so the script is evaluated once per
// interpreter. The name defined in the script must stay equal to SECRETS_PROMPT_COMMAND, because
// this test and the later call both go by the constant.
void install_prompt(tk::Interp& interp) {
  if (!interp.call("info", "commands", SECRETS_PROMPT_COMMAND).empty()) return;
  interp.eval(PROMPT_SCRIPT);
}

// Compares exactly, with no trimming: "abc" and "abc " are a mismatch. Two empty strings match, so
// refusing an empty value is left to the checks that follow. `what` is the Thai noun that begins
// the message.
std::optional<std::string> pair_problem(const std::string& first, const std::string& second,
                                        const char* what) {
  if (first != second) return std::string(what) + "ที่ป้อนสองครั้งไม่ตรงกัน";
  return std::nullopt;
}

}  // namespace

// `check` gets one value per label, in the order of the labels, so it may index them without
// testing the size. It runs once per round, and whatever it captures must last until this function
// returns.
std::optional<std::vector<std::string>> ask_secrets(tk::Interp& interp, const std::string& parent,
                                                    std::string_view title, std::string_view text,
                                                    const std::vector<std::string>& labels,
                                                    const SecretCheck& check) {
  install_prompt(interp);
  for (;;) {
    std::vector<std::string> answer =
        interp.call_list(SECRETS_PROMPT_COMMAND, parent, title, text, labels);
    // With two labels an accepted answer has three elements, {ok, v0, v1}, and a cancel has one.
    // The word is tested beside the size because with no labels both answers would have one
    // element.
    if (answer.size() != labels.size() + 1 || answer[0] != "ok") return std::nullopt;
    answer.erase(answer.begin());
    const std::optional<std::string> problem = check(answer);
    if (!problem) return answer;
    tk::show_error(interp, title, *problem, parent);
  }
}

std::optional<config::SiteSecrets> ask_site_secrets(tk::Interp& interp, const std::string& parent) {
  const auto values = ask_secrets(
      interp, parent, "ตั้งรหัสผ่านของเครื่องนี้",
      "ตั้งรหัสผ่านผู้ดูแลของเครื่องนี้ (อย่างน้อย " + std::to_string(config::MIN_PASSPHRASE_CHARS) +
          " ตัวอักษร): ใช้เปิดการตั้งค่าผู้ดูแล (Ctrl+Shift+B) และเป็นกุญแจปิดผนึกรหัสผ่านใน config.json "
          "— จดเก็บไว้ในที่ปลอดภัย\nและรหัสผ่านเริ่มต้นของผู้ใช้ tg ซึ่งต้องเปลี่ยนเมื่อเข้าสู่ระบบครั้งแรก",
      {"รหัสผ่านผู้ดูแล", "รหัสผ่านผู้ดูแล (อีกครั้ง)", "รหัสผ่านเริ่มต้นของ tg", "รหัสผ่านเริ่มต้นของ tg (อีกครั้ง)"},
      [](const std::vector<std::string>& v) -> std::optional<std::string> {
        // Values 0 and 1 are the passphrase, 2 and 3 the password. Each pair is compared before
        // its first value is judged, and the first problem found ends the check, so one message is
        // shown per round.
        if (auto p = pair_problem(v[0], v[1], "รหัสผ่านผู้ดูแล")) return p;
        if (auto p = config::passphrase_problem(v[0])) return p;
        if (auto p = pair_problem(v[2], v[3], "รหัสผ่านเริ่มต้น")) return p;
        return config::initial_password_problem(v[2]);
      });
  if (!values) return std::nullopt;
  // The check has passed, so values 1 and 3 equal 0 and 2 and can be dropped.
  return config::SiteSecrets{(*values)[0], (*values)[2]};
}

std::optional<std::string> ask_new_passphrase(tk::Interp& interp, const std::string& parent) {
  // Copied before the prompt opens and compared in each round. The check may hold it by reference
  // because ask_secrets returns before this function ends.
  const std::string current = config::enc_password();
  const auto values =
      ask_secrets(interp, parent, "เปลี่ยนรหัสผ่านผู้ดูแล",
                  "รหัสผ่านผู้ดูแลใหม่ (อย่างน้อย " + std::to_string(config::MIN_PASSPHRASE_CHARS) +
                      " ตัวอักษร): การตั้งค่าทั้งหมดจะถูกปิดผนึกใหม่ด้วยรหัสผ่านนี้ — จดเก็บไว้ในที่ปลอดภัย",
                  {"รหัสผ่านผู้ดูแลใหม่", "รหัสผ่านผู้ดูแลใหม่ (อีกครั้ง)"},
                  [&current](const std::vector<std::string>& v) -> std::optional<std::string> {
                    if (auto p = pair_problem(v[0], v[1], "รหัสผ่านผู้ดูแล")) return p;
                    if (auto p = config::passphrase_problem(v[0])) return p;
                    if (v[0] == current) return std::string("รหัสผ่านใหม่ต้องไม่ซ้ำกับรหัสผ่านเดิม");
                    return std::nullopt;
                  });
  if (!values) return std::nullopt;
  return (*values)[0];
}

// `old_password` is only a view, also inside the check: its text must stay in place until the
// prompt has closed, although other events are handled meanwhile.
std::optional<std::string> ask_new_password(tk::Interp& interp, const std::string& parent,
                                            std::string_view old_password) {
  const auto values = ask_secrets(
      interp, parent, "เปลี่ยนรหัสผ่าน", "นี่เป็นการเข้าสู่ระบบครั้งแรกด้วยรหัสผ่านเริ่มต้น: กรุณาตั้งรหัสผ่านใหม่ก่อนใช้งาน",
      {"รหัสผ่านใหม่", "รหัสผ่านใหม่ (อีกครั้ง)"},
      [old_password](const std::vector<std::string>& v) -> std::optional<std::string> {
        if (auto p = pair_problem(v[0], v[1], "รหัสผ่าน")) return p;
        // Two empty entries pass the comparison above, so they are caught here and get a message
        // of their own.
        if (v[0].empty()) return std::string("รหัสผ่านใหม่ต้องไม่ว่าง");
        if (auto p = config::initial_password_problem(v[0])) return p;
        if (v[0] == old_password) return std::string("รหัสผ่านใหม่ต้องไม่ซ้ำกับรหัสผ่านเริ่มต้น");
        return std::nullopt;
      });
  if (!values) return std::nullopt;
  return (*values)[0];
}

}  // namespace varnock::ui
