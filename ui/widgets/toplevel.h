// A top-level window of the program: the Tk window plus the commands and bindings its widgets run.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/tk/interp.h"
#include "ui/widgets/center.h"

namespace varnock::ui {

// Sets the icons of one top-level window (start-up supplies it); never fails.
using WindowIconFn = std::function<void(const std::string& window)>;

// Creates a Tk `toplevel` at `path` (a path no window had before, see child_path). The object
// owns the Tcl commands and bindings made through it and removes them when it goes; the Tk
// window may go first (closed by the user, or with its parent), after which the object only waits
// for its owner to drop it. Never destroy the object from inside one of its own callbacks.
class Toplevel {
 public:
  Toplevel(tk::Interp& interp, std::string path);
  Toplevel(const Toplevel&) = delete;
  Toplevel& operator=(const Toplevel&) = delete;
  virtual ~Toplevel();

  tk::Interp& interp() const { return interp_; }
  const std::string& path() const { return path_; }
  // Whether the Tk window still exists.
  bool exists() const;
  // Destroys the Tk window (and its children) when it still exists.
  void destroy();

  // The centring rule for this window's screen.
  std::string _center(int w, int h) const { return ui::_center(interp_, path_, w, h); }
  // Gives the window its designed size (pixels at 96 DPI, grown with the screen's DPI), or more
  // where its content asks for more at this scale, within the screen, centred. Call it once the
  // content is built.
  void _place(int designed_width, int designed_height);

 protected:
  // A command for this window's widgets (-command and the like); removed with the object.
  template <class F>
  std::string command(F fn) {
    std::string name = interp_.command(std::move(fn));
    commands_.push_back(name);
    return name;
  }
  // A binding made for this window; removed with the object unless removed before.
  template <class F>
  void bind(std::string_view target, std::string_view sequence, F fn,
            std::initializer_list<std::string_view> fields = {}) {
    interp_.bind(target, sequence, std::move(fn), fields);
    bindings_.emplace_back(target, sequence);
  }
  void unbind(std::string_view target, std::string_view sequence);

 private:
  tk::Interp& interp_;
  std::string path_;
  std::vector<std::string> commands_;
  std::vector<std::pair<std::string, std::string>> bindings_;
};

}  // namespace varnock::ui
