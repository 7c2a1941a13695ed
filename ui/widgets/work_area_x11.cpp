// The work area on X11: the window manager publishes it as _NET_WORKAREA on the root window, one
// rectangle per virtual desktop; without a window manager there is none.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

#include <memory>
#include <vector>

#include "ui/tk/interp.h"

#include "ui/widgets/work_area.h"

namespace varnock::ui {
namespace {

struct XFreeDeleter {
  void operator()(unsigned char* data) const noexcept { XFree(data); }
};
using PropertyData = std::unique_ptr<unsigned char, XFreeDeleter>;

// The 32-bit CARDINAL items of a root window property (Xlib hands them over as longs).
std::optional<std::vector<long>> cardinals(Display* display, Window root, const char* name) {
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, root, property, 0, 1024, False, XA_CARDINAL, &type,
                                        &format, &count, &remaining, &raw);
  const PropertyData data(raw);
  if (status != Success || type != XA_CARDINAL || format != 32 || data == nullptr)
    return std::nullopt;
  const auto* items = reinterpret_cast<const long*>(data.get());
  return std::vector<long>(items, items + count);
}

}  // namespace

std::optional<ScreenArea> system_work_area(tk::Interp& interp, const std::string& window) {
  const Tk_Window main = Tk_MainWindow(interp.raw());
  if (main == nullptr) return std::nullopt;
  const Tk_Window tkwin = Tk_NameToWindow(interp.raw(), window.c_str(), main);
  if (tkwin == nullptr) return std::nullopt;
  Display* display = Tk_Display(tkwin);
  const Window root = RootWindow(display, Tk_ScreenNumber(tkwin));

  const std::optional<std::vector<long>> areas = cardinals(display, root, "_NET_WORKAREA");
  if (!areas || areas->size() < 4) return std::nullopt;
  std::size_t desktop = 0;
  if (const auto current = cardinals(display, root, "_NET_CURRENT_DESKTOP");
      current && !current->empty())
    desktop = static_cast<std::size_t>(current->front());
  if (4 * desktop + 4 > areas->size()) desktop = 0;
  const long* area = areas->data() + 4 * desktop;
  if (area[2] <= 0 || area[3] <= 0) return std::nullopt;
  return ScreenArea{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                    static_cast<int>(area[3])};
}

}  // namespace varnock::ui
