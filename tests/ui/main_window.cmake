# Tests of the main window and the visual style. The window tests run each case in a process of
# its own with a temporary APPDATA (tests/ui/main_window/main_window_fixture.h).
set(main_window_tests ${CMAKE_CURRENT_LIST_DIR}/main_window)

varnock_add_gtest(ui_preview_content_test LABELS unit
  SOURCES ${main_window_tests}/preview_content_test.cpp
  LIBS varnock_ui)

add_library(varnock_main_window_fixture STATIC ${main_window_tests}/main_window_fixture.cpp)
target_include_directories(varnock_main_window_fixture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(varnock_main_window_fixture PUBLIC varnock_ui varnock_tk_harness)
varnock_target_defaults(varnock_main_window_fixture)

varnock_add_gtest(ui_main_window_tests LABELS gui
  SOURCES ${main_window_tests}/main_window_test.cpp
  LIBS varnock_main_window_fixture Threads::Threads)

varnock_add_gtest(ui_main_window_db_tests LABELS gui db
  SOURCES ${main_window_tests}/main_window_db_test.cpp
  LIBS varnock_main_window_fixture varnock_test_support)

# The screenshot program runs on Linux (X11 screenshots); Windows screenshots come from the
# whole-program test under Wine.
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/screens/screens.cmake)
endif()

# The main window as Windows draws it, where it runs.
if(WIN32)
  varnock_add_gtest(ui_windows_look_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/windows_look_test.cpp
    LIBS varnock_main_window_fixture varnock_shell)
  varnock_add_gtest(ui_windows_busy_config_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/busy_config_test.cpp
    LIBS varnock_main_window_fixture varnock_test_support)
endif()
