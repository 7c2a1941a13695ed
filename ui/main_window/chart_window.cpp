#include "ui/main_window/chart_window.h"

#include <algorithm>

#include "ui/tk/obj.h"
#include "ui/widgets/widget_path.h"

namespace varnock::ui {

ChartWindow::ChartWindow(tk::Interp& interp, const std::string& master, std::string_view title,
                         std::string_view png)
    : Toplevel(interp, child_path(interp, master, "chart")),
      image_(interp.unique_name("varnock_chart")) {
  const std::string& w = path();
  interp.call("wm", "title", w, title);
  // Binary data, never base64 or text: the bytes sent to Telegram are the bytes shown.
  try {
    interp.call("image", "create", "photo", image_, "-format", "png", "-data",
                tk::to_tcl_bytes(png));
  } catch (...) {
    destroy();  // no empty window left behind
    throw;
  }
  const int width = std::stoi(interp.call("image", "width", image_));
  const int height = std::stoi(interp.call("image", "height", image_));

  canvas_ = w + ".canvas";
  interp.call("canvas", canvas_, "-width", width, "-height", height, "-highlightthickness", 0,
              "-scrollregion", tk::make_list(0, 0, width, height), "-xscrollcommand",
              tk::make_list(w + ".x", "set"), "-yscrollcommand", tk::make_list(w + ".y", "set"));
  interp.call(canvas_, "create", "image", 0, 0, "-anchor", "nw", "-image", image_);
  interp.call("ttk::scrollbar", w + ".x", "-orient", "horizontal", "-command",
              tk::make_list(canvas_, "xview"));
  interp.call("ttk::scrollbar", w + ".y", "-orient", "vertical", "-command",
              tk::make_list(canvas_, "yview"));
  interp.call("grid", canvas_, "-row", 0, "-column", 0, "-sticky", "nsew");
  interp.call("grid", w + ".y", "-row", 0, "-column", 1, "-sticky", "ns");
  interp.call("grid", w + ".x", "-row", 1, "-column", 0, "-sticky", "ew");
  interp.call("grid", "rowconfigure", w, 0, "-weight", 1);
  interp.call("grid", "columnconfigure", w, 0, "-weight", 1);

  interp.call("update", "idletasks");
  // Shrunk to the screen's usable area by _center when the picture is larger than it.
  interp.call("wm", "geometry", w,
              _center(std::stoi(interp.call("winfo", "reqwidth", w)),
                      std::stoi(interp.call("winfo", "reqheight", w))));
  interp.call("wm", "transient", w, master);
}

ChartWindow::~ChartWindow() {
  try {
    destroy();
    interp().call("image", "delete", image_);
  } catch (...) {  // Tk has ended
  }
}

}  // namespace varnock::ui
