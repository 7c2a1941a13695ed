// The preview table: filled from result rows on the UI thread, whoever hands them over.
#include "ui/main_window/preview_table.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::ui {

void VarnockApp::_show_preview(const Rows& rows) {
  const tk::Dispatcher& dispatcher = root.dispatcher();
  if (dispatcher.on_ui_thread()) {
    _apply_preview(rows);
    return;
  }
  dispatcher.post([link = std::shared_ptr<const WindowLink>(link_), rows] {
    if (link->app != nullptr) link->app->_apply_preview(rows);
  });
}

void VarnockApp::_apply_preview(const Rows& rows) {
  root.call(preview, "delete", root.call_obj(preview, "children", ""));
  const PreviewContent content = preview_content(rows);
  // Column ids of our own, so that a column named like Tk's "#0" or met twice stays a heading.
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < content.columns.size(); ++i) ids.push_back("c" + std::to_string(i));
  root.call(preview, "configure", "-columns", ids);
  if (ids.empty()) return;

  const int table_width = std::stoi(root.call("winfo", "width", preview));
  const int width =
      preview_column_width(table_width, static_cast<int>(ids.size()), ScreenLength(root));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    root.call(preview, "heading", ids[i], "-text", content.columns[i]);
    root.call(preview, "column", ids[i], "-width", width);
  }
  for (const auto& cells : content.rows) {
    root.call(preview, "insert", "", "end", "-values", cells);
  }
}

}  // namespace varnock::ui
