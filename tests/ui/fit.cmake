# What fits a screen: the main window and its dialogs on a display with a window manager, measured
# as a user sees them. Each test on its own on the laptop's 1366x768 at 96 DPI (the gui_laptop
# fixture), then the whole program once on each screen of VARNOCK_TEST_SCREENS (display scaling).
varnock_add_gtest(ui_fit_tests LABELS gui_laptop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fit/laptop_screen_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editors/editors_fixture.cpp
  LIBS varnock_main_window_fixture)
# One screen, one test at a time: a window of a test running beside it could lie on top.
set(fit_lock_file "${CMAKE_CURRENT_BINARY_DIR}/ui_fit_tests_lock.cmake")
file(WRITE "${fit_lock_file}"
  "if(ui_fit_tests_TESTS)\n  set_tests_properties(\${ui_fit_tests_TESTS} PROPERTIES RESOURCE_LOCK laptop_screen)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${fit_lock_file}")
foreach(screen ${VARNOCK_TEST_SCREENS})
  string(REPLACE "@" ";" screen_parts "${screen}")
  list(GET screen_parts 0 screen_size)
  list(GET screen_parts 1 screen_dpi)
  set(screen_dir "${CMAKE_BINARY_DIR}/test-xvfb-screen-${screen_size}-${screen_dpi}")
  add_test(NAME ui_fit_tests.${screen} COMMAND ui_fit_tests)
  set(screen_environment "VARNOCK_TEST_SCREEN_DIR=${screen_dir}")
  # Under Wine the display is chosen by scripts/windows/wine-run, and the DPI is the prefix's
  # LogPixels, as Windows' display scaling sets it.
  # Under Wine the table is part of the smoke suite CI runs.
  set(screen_labels gui_screens)
  if(WIN32)
    list(APPEND screen_environment "VARNOCK_WINE_DISPLAY_DIR=${screen_dir}"
         "VARNOCK_WINE_DPI=${screen_dpi}")
    list(APPEND screen_labels smoke)
  endif()
  set_tests_properties(ui_fit_tests.${screen} PROPERTIES LABELS "${screen_labels}"
                       FIXTURES_REQUIRED gui_screen_${screen} ENVIRONMENT "${screen_environment}"
                       TIMEOUT 900)
endforeach()
# The table's 96-DPI laptop under Wine, whole, for the smoke suite (on Linux each test above runs
# there on its own).
if(WIN32)
  add_test(NAME ui_fit_tests.1366x768@96 COMMAND ui_fit_tests)
  set_tests_properties(ui_fit_tests.1366x768@96 PROPERTIES LABELS "gui_laptop;smoke"
                       FIXTURES_REQUIRED gui_laptop RESOURCE_LOCK laptop_screen TIMEOUT 900
                       ENVIRONMENT "VARNOCK_WINE_DISPLAY_DIR=${VARNOCK_TEST_XVFB_LAPTOP_DIR}")
endif()
