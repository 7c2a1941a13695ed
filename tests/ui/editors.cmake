# The job editor and the Telegram units dialog, opened from the real main window. Each case runs
# in a process of its own with a temporary APPDATA, through the main window's fixture.
set(editor_tests ${CMAKE_CURRENT_LIST_DIR}/editors)

varnock_add_gtest(ui_editors_tests LABELS gui
  SOURCES ${editor_tests}/editors_fixture.cpp
          ${editor_tests}/job_editor_test.cpp
          ${editor_tests}/telegram_settings_test.cpp
  LIBS varnock_main_window_fixture)
