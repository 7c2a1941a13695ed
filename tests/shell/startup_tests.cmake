# Tests of the start-up sequence, its resources and the road from the entry to the main window.
varnock_add_gtest(shell_logo_assets_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/logo_assets_test.cpp
  LIBS varnock_shell)
# Each test runs in a process of its own (ctest) with an empty APPDATA folder of its own
