// The owner of the Tcl/Tk interpreter and of the UI thread it belongs to.
#pragma once

#include <tcl.h>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/tk/command.h"
#include "ui/tk/dispatcher.h"
#include "ui/tk/obj.h"
#include "ui/tk/tcl_error.h"

namespace varnock::ui::tk {

// Script text that the program itself wrote: only a string literal converts to it, so outside
// text cannot reach eval() by accident. Outside values go through call() as separate arguments.
class Script {
 public:
  template <std::size_t N>
  consteval Script(const char (&text)[N]) : text_(text) {}  // NOLINT: implicit on purpose
  const char* text() const noexcept { return text_; }

 private:
  const char* text_;
};

// Creates the interpreter with Tcl and Tk on the calling thread, which becomes the UI thread:
// every member function must be called there (others throw std::logic_error); other threads go
// through dispatcher(). Deleting the Interp shuts the dispatcher down and deletes the interpreter,
// its windows and its commands.
class Interp {
 public:
  // `app_name` names the root window's class ("varnock" gives the class "Varnock"). Needs a display
  // (DISPLAY on X11); throws TclError when Tcl or Tk cannot start.
  explicit Interp(std::string_view app_name = "varnock");
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;
  ~Interp();

  Tcl_Interp* raw() const noexcept { return interp_.get(); }
  bool on_ui_thread() const noexcept;
  const Dispatcher& dispatcher() const noexcept { return dispatcher_; }

  // Runs one command built from its words, e.g. call("ttk::button", path, "-text", label):
  // every word goes to Tcl as one argument, whatever it holds. Words are anything to_tcl takes
  // (text, numbers, bool, Obj, a vector of text as a list). Throws TclError.
  template <class... A>
  std::string call(const A&... words) {
    return from_tcl(call_obj(words...));
  }
  template <class... A>
  Obj call_obj(const A&... words) {
    check_thread();  // before any Tcl object is made on the wrong thread
    const std::array<Obj, sizeof...(A)> objs{to_tcl(words)...};
    return eval_objv(objs);
  }
  // The result read as a Tcl list.
  template <class... A>
  std::vector<std::string> call_list(const A&... words) {
    return list_elements(call_obj(words...));
  }
  Obj eval_objv(std::span<const Obj> words);

  // Evaluates fixed script text of the program (styles, small procs), at global level.
  std::string eval(Script script);

  std::vector<std::string> list_elements(const Obj& list);

  // A new command with a unique name, running `fn` (no arguments or const Args&; returning nothing
  // or text); returns the name, to be given as a -command option and the like. The command lives
  // until delete_command() or the interpreter's end.
  template <class F>
  std::string command(F fn) {
    check_thread();
    std::string name = unique_name("cmd");
    create_command(raw(), name, to_command_fn(std::move(fn)));
    return name;
  }
  // Creates or replaces the command of that exact name.
  template <class F>
  void command(std::string_view name, F fn) {
    check_thread();
    create_command(raw(), name, to_command_fn(std::move(fn)));
  }
  void delete_command(std::string_view name);

  // Global variables (check buttons, entries' -textvariable and the like).
  void set_var(std::string_view name, std::string_view value);
  void set_bool(std::string_view name, bool value);
  std::string get_var(std::string_view name);
  // Tcl's boolean reading of the variable ("1", "true", "yes", ...); throws TclError otherwise.
  bool get_bool(std::string_view name);
  void unset_var(std::string_view name);

  // Runs `fn` once, `ms` milliseconds from now, from the event loop. Returns the timer's id.
  std::string after(int ms, std::function<void()> fn);
  // Cancels a timer made by after(); nothing happens when it already ran.
  void after_cancel(const std::string& id);

  // Binds `fn` to `sequence` on a widget path, a class name or "all" (application wide),
  // replacing an earlier binding of ours there. `fields` are Tk's percent codes ("%W", "%K", ...);
  // their values reach `fn` in that order as its Args. When `fn` returns "break", the event goes
  // no further (the other binding tags are skipped).
  template <class F>
  void bind(std::string_view target, std::string_view sequence, F fn,
            std::initializer_list<std::string_view> fields = {}) {
    bind_fn(target, sequence, to_command_fn(std::move(fn)), fields);
  }
  // Removes the binding of `sequence` on `target`.
  void unbind(std::string_view target, std::string_view sequence);

  // Processes every pending event and idle task (Tcl's `update`).
  void update();
  // Runs the event loop until the root window is destroyed, then shuts the dispatcher down: work
  // posted after that never runs, and waiting callers fail at once.
  void run();

  // A name unique within this interpreter, for commands and variables of the program.
  std::string unique_name(std::string_view prefix);

 private:
  struct InterpDeleter {
    void operator()(Tcl_Interp* interp) const noexcept { Tcl_DeleteInterp(interp); }
  };

  void check_thread() const;
  [[noreturn]] void throw_result();
  void bind_fn(std::string_view target, std::string_view sequence, CommandFn fn,
               std::initializer_list<std::string_view> fields);
  void report_background_error(const std::string& message);

  std::unique_ptr<Tcl_Interp, InterpDeleter> interp_;
  Tcl_ThreadId thread_;
  Dispatcher dispatcher_;
  std::size_t next_name_ = 0;
  // Our command behind each binding, keyed by target and sequence, so a rebinding frees the old.
  std::map<std::pair<std::string, std::string>, std::string> bindings_;
};

}  // namespace varnock::ui::tk
