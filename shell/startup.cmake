# The entry sequence, resources, the logo assets and the Windows shell identity. Included by the
# top CMakeLists after the shell folder, so it adds to varnock_shell (startup.cpp is listed there).
target_sources(varnock_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/executable_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo_assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scaled_icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_end.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_icon.cpp)
# A development build finds its assets in the source folder when none lie beside the executable.
if(WIN32)
  target_sources(varnock_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/app_user_model_id_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_fonts_win.cpp)
  target_link_libraries(varnock_shell PRIVATE ole32 gdi32)
  add_dependencies(varnock thai_face)
else()
  target_sources(varnock_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/app_user_model_id_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_fonts_posix.cpp)
endif()
target_compile_definitions(varnock_shell PRIVATE VARNOCK_RESOURCES_FALLBACK="${PROJECT_SOURCE_DIR}")
target_link_libraries(varnock_shell PUBLIC varnock_ui varnock_tk varnock_connectors)
