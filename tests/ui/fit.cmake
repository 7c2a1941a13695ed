# What fits a laptop's screen: the main window and its dialogs on a 1366x768 display with a
# window manager (the gui_laptop fixture), measured as a user sees them.
varnock_add_gtest(ui_fit_tests LABELS gui_laptop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fit/laptop_screen_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/editors/editors_fixture.cpp
  LIBS varnock_main_window_fixture)
# One screen, one test at a time: a window of a test running beside it could lie on top.
set(fit_lock_file "${CMAKE_CURRENT_BINARY_DIR}/ui_fit_tests_lock.cmake")
file(WRITE "${fit_lock_file}"
  "if(ui_fit_tests_TESTS)\n  set_tests_properties(\${ui_fit_tests_TESTS} PROPERTIES RESOURCE_LOCK laptop_screen)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${fit_lock_file}")
