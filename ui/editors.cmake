# The job editor and the Telegram units dialog, with the main window's actions that open them.
target_sources(varnock_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/editors/editor_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editors/job_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editors/telegram_settings_dialog.cpp)
