#include "ui/tk/interp.h"

#include <tk.h>

#include <stdexcept>

namespace varnock::ui::tk {

Interp::Interp(std::string_view app_name)
    : thread_(Tcl_GetCurrentThread()),
      dispatcher_([this](const std::string& message) { report_background_error(message); }) {
  // Sets up Tcl's encodings and notifier for the process; later calls only refresh the
  // executable name.
  Tcl_FindExecutable(nullptr);
  interp_.reset(Tcl_CreateInterp());
  // Tk takes the application name, and from it the root window's class, from argv0.
  Tcl_SetVar2Ex(raw(), "argv0", nullptr, to_tcl(app_name).get(), TCL_GLOBAL_ONLY);
  Tcl_SetVar2Ex(raw(), "tcl_interactive", nullptr, to_tcl(false).get(), TCL_GLOBAL_ONLY);
  // Script libraries shipped in lib/ beside the executable (the Windows layout) are the ones that
  // match the DLLs there; elsewhere Tcl and Tk find their installed libraries themselves.
  eval(R"tcl(
    apply {{} {
      set dir [file join [file dirname [info nameofexecutable]] lib]
      foreach {var name} {tcl_library tcl8.6 tk_library tk8.6} {
        if {[file isdirectory [file join $dir $name]]} {
          set ::$var [file join $dir $name]
        }
      }
    }}
  )tcl");
  if (Tcl_Init(raw()) != TCL_OK) throw_result();
  // The first call looked for the encoding files only where an installed Tcl keeps them, so on
  // Windows the system encoding stayed iso8859-1 instead of the PC's code page (cp874 on a Thai
  // PC). Tcl_Init has added lib/tcl8.6/encoding to the search path: take the system's encoding
  // again from there.
  Tcl_FindExecutable(nullptr);
  if (Tk_Init(raw()) != TCL_OK) throw_result();
}

Interp::~Interp() {
  // Before the interpreter goes: pending work may refer to its windows.
  dispatcher_.shutdown();
}

bool Interp::on_ui_thread() const noexcept {
  return Tcl_GetCurrentThread() == thread_;
}

void Interp::check_thread() const {
  if (!on_ui_thread()) {
    throw std::logic_error("the Tcl interpreter was used from a thread other than the UI thread");
  }
}

void Interp::throw_result() {
  throw TclError(from_tcl(Tcl_GetObjResult(raw())));
}

Obj Interp::eval_objv(std::span<const Obj> words) {
  check_thread();
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  for (const Obj& word : words) objv.push_back(word.get());
  if (Tcl_EvalObjv(raw(), static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL) ==
      TCL_ERROR) {
    throw_result();
  }
  return Obj(Tcl_GetObjResult(raw()));
}

std::string Interp::eval(Script script) {
  check_thread();
  // Converted like any text, so a literal emoji in the script reaches Tcl in its own form.
  const Obj text = to_tcl(std::string_view(script.text()));
  if (Tcl_EvalObjEx(raw(), text.get(), TCL_EVAL_GLOBAL) == TCL_ERROR) throw_result();
  return from_tcl(Tcl_GetObjResult(raw()));
}

std::vector<std::string> Interp::list_elements(const Obj& list) {
  check_thread();
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(raw(), list.get(), &count, &items) != TCL_OK) throw_result();
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(from_tcl(items[i]));
  return out;
}

void Interp::delete_command(std::string_view name) {
  check_thread();
  const Obj tcl_name = to_tcl(name);
  Tcl_DeleteCommand(raw(), Tcl_GetString(tcl_name.get()));
}

void Interp::set_var(std::string_view name, std::string_view value) {
  check_thread();
  const Obj tcl_name = to_tcl(name);
  if (Tcl_ObjSetVar2(raw(), tcl_name.get(), nullptr, to_tcl(value).get(),
                     TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr) {
    throw_result();
  }
}

void Interp::set_bool(std::string_view name, bool value) {
  check_thread();
  const Obj tcl_name = to_tcl(name);
  if (Tcl_ObjSetVar2(raw(), tcl_name.get(), nullptr, to_tcl(value).get(),
                     TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr) {
    throw_result();
  }
}

std::string Interp::get_var(std::string_view name) {
  check_thread();
  const Obj tcl_name = to_tcl(name);
  Tcl_Obj* value =
      Tcl_ObjGetVar2(raw(), tcl_name.get(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (value == nullptr) throw_result();
  return from_tcl(value);
}

bool Interp::get_bool(std::string_view name) {
  check_thread();
  const Obj tcl_name = to_tcl(name);
  Tcl_Obj* value =
      Tcl_ObjGetVar2(raw(), tcl_name.get(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  int flag = 0;
  if (value == nullptr || Tcl_GetBooleanFromObj(raw(), value, &flag) != TCL_OK) throw_result();
  return flag != 0;
}

void Interp::unset_var(std::string_view name) {
  check_thread();
  const Obj tcl_name = to_tcl(name);
  Tcl_UnsetVar2(raw(), Tcl_GetString(tcl_name.get()), nullptr, TCL_GLOBAL_ONLY);
}

std::string Interp::after(int ms, std::function<void()> fn) {
  const std::string name = unique_name("after");
  // One shot: the command removes itself before it runs (the trampoline keeps it alive).
  command(name, [this, name, fn = std::move(fn)] {
    delete_command(name);
    fn();
  });
  return call("after", ms, name);
}

void Interp::after_cancel(const std::string& id) {
  check_thread();
  std::vector<std::string> info;
  try {
    info = call_list("after", "info", id);
  } catch (const TclError&) {
    return;  // already ran, or never was
  }
  call("after", "cancel", id);
  if (!info.empty()) delete_command(info.front());
}

void Interp::bind_fn(std::string_view target, std::string_view sequence, CommandFn fn,
                     std::initializer_list<std::string_view> fields) {
  check_thread();
  for (std::string_view field : fields) {
    if (field.size() != 2 || field[0] != '%') {
      throw std::invalid_argument("a binding field is one of Tk's percent codes");
    }
  }
  unbind(target, sequence);
  std::string name = unique_name("bind");
  create_command(raw(), name, std::move(fn));
  // Program-made script text: our own command name and Tk's percent codes, which Tk replaces
  // with properly quoted list elements when the event fires.
  std::string invocation = name;
  for (std::string_view field : fields) {
    invocation += ' ';
    invocation += field;
  }
  const std::string script = "if {[" + invocation + "] eq \"break\"} break";
  call("bind", target, sequence, script);
  bindings_[{std::string(target), std::string(sequence)}] = std::move(name);
}

void Interp::unbind(std::string_view target, std::string_view sequence) {
  check_thread();
  const auto it = bindings_.find({std::string(target), std::string(sequence)});
  if (it != bindings_.end()) {
    delete_command(it->second);
    bindings_.erase(it);
  }
  call("bind", target, sequence, "");
}

void Interp::update() {
  call("update");
}

void Interp::run() {
  check_thread();
  Tk_MainLoop();
  dispatcher_.shutdown();
}

std::string Interp::unique_name(std::string_view prefix) {
  return "::varnock_" + std::string(prefix) + std::to_string(++next_name_);
}

void Interp::report_background_error(const std::string& message) {
  // As for a failing -command: the interpreter's background error handler (bgerror) reports it.
  Tcl_SetObjResult(raw(), to_tcl(message).get());
  Tcl_BackgroundException(raw(), TCL_ERROR);
}

}  // namespace varnock::ui::tk
