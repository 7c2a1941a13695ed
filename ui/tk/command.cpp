#include "ui/tk/command.h"

#include <exception>
#include <memory>

#include "ui/tk/obj.h"

namespace varnock::ui::tk {
namespace {

// What Tcl holds as the command's client data. The callable sits behind a shared_ptr so that a
// command deleting itself (a one-shot timer, a dialog closing its own window) keeps its callable
// alive until it returns.
struct CommandRecord {
  std::shared_ptr<CommandFn> fn;
};

int invoke_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const std::shared_ptr<CommandFn> fn = static_cast<CommandRecord*>(data)->fn;
  // Nothing may unwind into Tcl's C frames: every failure becomes the command's error result.
  try {
    Args args;
    args.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
    for (int i = 1; i < objc; ++i) args.push_back(from_tcl(objv[i]));
    Tcl_SetObjResult(interp, to_tcl((*fn)(args)).get());
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, to_tcl(std::string_view(e.what())).get());
  } catch (...) {
    Tcl_SetObjResult(interp, to_tcl(std::string_view("unknown C++ exception in a callback")).get());
  }
  return TCL_ERROR;
}

void delete_record(ClientData data) {
  std::unique_ptr<CommandRecord> owned(static_cast<CommandRecord*>(data));
}

}  // namespace

void create_command(Tcl_Interp* interp, std::string_view name, CommandFn fn) {
  auto record = std::make_unique<CommandRecord>();
  record->fn = std::make_shared<CommandFn>(std::move(fn));
  const Obj tcl_name = to_tcl(name);
  // From here on Tcl owns the record and gives it back to delete_record.
  Tcl_CreateObjCommand(interp, Tcl_GetString(tcl_name.get()), &invoke_command, record.release(),
                       &delete_record);
}

}  // namespace varnock::ui::tk
