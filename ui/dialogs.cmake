# The login window, the settings dialog and the user editor, with the pieces the dialogs share.
target_sources(varnock_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/credentials.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/db_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/login_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/password_prompt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/secret_prompt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/thai_catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/user_edit_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/bring_to_front.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/button_width.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/center.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/labeled_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/screen_area.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/screen_length.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/system_dpi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/thai_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/toplevel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/widget_path.cpp)
target_link_libraries(varnock_ui PUBLIC varnock_tk varnock_config varnock_connectors varnock_util)
# The work area comes from the windowing system: Windows' own call, or the X11 window manager's.
# So do the notices of sleep and of the session's end (Windows only: X11 has none).
if(WIN32)
  target_sources(varnock_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/widgets/work_area_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/window_frame_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/system_dpi_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/system_notices_win.cpp)
  target_link_libraries(varnock_ui PRIVATE comctl32)
else()
  find_package(X11 REQUIRED)
  target_sources(varnock_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/widgets/work_area_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/window_frame_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/system_dpi_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/system_notices_x11.cpp)
  target_link_libraries(varnock_ui PRIVATE X11::X11)
endif()
