// C++ callbacks as Tcl commands.
#pragma once

#include <tcl.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace varnock::ui::tk {

// The arguments a command was called with (its own name left out), as UTF-8.
using Args = std::vector<std::string>;
// The command's result text; an exception becomes a Tcl error with the exception's message.
using CommandFn = std::function<std::string(const Args&)>;

// Creates (or replaces) the command `name` in `interp`, owning `fn` until the command is deleted or
// the interpreter goes away. Exceptions thrown by `fn` never unwind through Tcl: they become the
// command's error result.
void create_command(Tcl_Interp* interp, std::string_view name, CommandFn fn);

// Adapts any callable with no arguments or with (const Args&), returning nothing or something
// convertible to std::string, to a CommandFn.
template <class F>
CommandFn to_command_fn(F fn) {
  constexpr bool takes_args = std::is_invocable_v<F&, const Args&>;
  static_assert(takes_args || std::is_invocable_v<F&>,
                "a command callback takes no arguments or (const Args&)");
  return [fn = std::move(fn)](const Args& args) mutable -> std::string {
    if constexpr (takes_args) {
      if constexpr (std::is_void_v<std::invoke_result_t<F&, const Args&>>) {
        fn(args);
        return {};
      } else {
        return std::string(fn(args));
      }
    } else {
      if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        fn();
        return {};
      } else {
        return std::string(fn());
      }
    }
  };
}

}  // namespace varnock::ui::tk
