# Tests of the main window and the visual style. The window tests run each case in a process of
# its own with a temporary APPDATA (tests/ui/main_window/main_window_fixture.h).
set(main_window_tests ${CMAKE_CURRENT_LIST_DIR}/main_window)

varnock_add_gtest(ui_preview_content_test LABELS unit
  SOURCES ${main_window_tests}/preview_content_test.cpp
  LIBS varnock_ui)

add_library(varnock_main_window_fixture STATIC ${main_window_tests}/main_window_fixture.cpp)
target_include_directories(varnock_main_window_fixture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(varnock_main_window_fixture PUBLIC varnock_ui varnock_tk_harness
  PRIVATE varnock_shell)
varnock_target_defaults(varnock_main_window_fixture)

varnock_add_gtest(ui_main_window_tests LABELS gui
  SOURCES ${main_window_tests}/main_window_test.cpp ${main_window_tests}/last_run_test.cpp
          ${main_window_tests}/closing_test.cpp ${main_window_tests}/chart_window_test.cpp
  LIBS varnock_main_window_fixture varnock_test_support Threads::Threads)

varnock_add_gtest(ui_main_window_db_tests LABELS gui db
  SOURCES ${main_window_tests}/main_window_db_test.cpp
  LIBS varnock_main_window_fixture varnock_test_support)

varnock_add_gtest(ui_power_watch_tests LABELS gui
  SOURCES ${main_window_tests}/power_watch_test.cpp
  LIBS varnock_ui varnock_tk_harness Threads::Threads)

# The screenshot program (scripts/screenshot), for X11 and for Windows.
include(${CMAKE_CURRENT_LIST_DIR}/screens/screens.cmake)

# The main window as Windows draws it, where it runs.
if(WIN32)
  varnock_add_gtest(ui_windows_look_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/windows_look_test.cpp
    LIBS varnock_main_window_fixture varnock_shell)
  varnock_add_gtest(ui_windows_busy_config_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/busy_config_test.cpp
    LIBS varnock_main_window_fixture varnock_test_support)
  varnock_add_gtest(ui_windows_session_end_tests LABELS gui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/session_end_test.cpp
    LIBS varnock_main_window_fixture varnock_shell varnock_test_support)
endif()

# Every character the windows show has a glyph in the face Windows selects, in Wine prefixes
# without font links whose fontconfig shows Wine no Noto font: a PC without Noto Sans Thai
# ("clean"), and one where Debian's Latin-less Noto Sans Thai is installed for all users
# (scripts/windows/wine-prefix makes both).
if(WIN32)
  add_executable(ui_glyph_coverage_tests ${CMAKE_CURRENT_LIST_DIR}/windows/glyph_coverage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editors/editors_fixture.cpp)
  target_link_libraries(ui_glyph_coverage_tests PRIVATE varnock_main_window_fixture varnock_shell
    GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(ui_glyph_coverage_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(ui_glyph_coverage_tests PRIVATE
    VARNOCK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  varnock_target_defaults(ui_glyph_coverage_tests)
  add_dependencies(ui_glyph_coverage_tests thai_face)
  foreach(pc clean debian-noto-thai)
    add_test(NAME ui_glyph_coverage.${pc} COMMAND ui_glyph_coverage_tests)
    set_tests_properties(ui_glyph_coverage.${pc} PROPERTIES LABELS "gui;smoke" FIXTURES_REQUIRED gui
      ENVIRONMENT "VARNOCK_WINE_DISPLAY_DIR=${VARNOCK_TEST_XVFB_DIR};VARNOCK_WINE_PC=${pc}")
  endforeach()
endif()
