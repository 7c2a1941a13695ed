# Tests of the start-up sequence, its resources and the road from the entry to the main window.
varnock_add_gtest(shell_logo_assets_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/logo_assets_test.cpp
  LIBS varnock_shell varnock_test_support)
# Each test runs in a process of its own (ctest) with an empty APPDATA folder of its own
# (fresh_profile.cpp), since the configuration path is fixed once per process.
varnock_add_gtest(shell_startup_test LABELS gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/startup_flow_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../ui/dialogs/fresh_profile.cpp
  LIBS varnock_shell varnock_tk_harness)
# The program test drives the real executable.
add_dependencies(shell_startup_test varnock)
# Settings held back from config.json before login; each test in a process and profile of its own.
varnock_add_gtest(shell_pending_settings_test LABELS gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/pending_settings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../ui/dialogs/fresh_profile.cpp
  LIBS varnock_shell varnock_tk_harness varnock_test_support)
# --new-site-secrets through the real executable's standard input.
varnock_add_gtest(shell_site_secrets_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/site_secrets_command_test.cpp
  LIBS varnock_shell varnock_test_support)
add_dependencies(shell_site_secrets_test varnock)
# The site's secrets before the login window; each test in a process and profile of its own.
varnock_add_gtest(shell_site_secrets_start_test LABELS gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/site_secrets_start_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../ui/dialogs/fresh_profile.cpp
  LIBS varnock_shell varnock_tk_harness)
