# The login window, the settings dialog, the user editor and the pieces the dialogs share.
varnock_add_gtest(ui_dialog_rules_test LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs/dialog_rules_test.cpp
  LIBS varnock_ui)
# Each test runs in a process of its own (ctest), and fresh_profile.cpp gives every process an
# empty APPDATA folder before anything fixes the configuration path.
varnock_add_gtest(ui_dialogs_test LABELS gui db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs/fresh_profile.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dialogs/login_dialog_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dialogs/settings_dialog_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dialogs/shared_pieces_test.cpp
  LIBS varnock_ui varnock_tk_harness varnock_test_support)
# The scenes of the login window and the settings dialog start the way the program does.
if(TARGET varnock_screens)
  target_link_libraries(varnock_screens PRIVATE varnock_shell)
endif()
