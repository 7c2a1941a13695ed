varnock_add_gtest(jobs_vocabulary_tests LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_record_test.cpp
  LIBS varnock_jobs)
varnock_add_gtest(jobs_render_tests LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_message_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/render_format_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/render_fields_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/value_text_test.cpp
  LIBS varnock_jobs)
