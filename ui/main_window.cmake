# The main window and the visual style.
target_sources(varnock_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main_window/build_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/chart_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/dialog_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/job_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/last_run_column.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/local_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/power_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/preview_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/run_follow_up.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/show_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/varnock_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/window_closing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/window_run_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window/window_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/style/ttk_style.cpp)
target_link_libraries(varnock_ui PUBLIC varnock_tk varnock_jobs varnock_config varnock_connectors)
