# Tests of the scheduler, its binding to job records and the job run.
varnock_add_gtest(jobs_schedule_tests LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scheduler_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/schedule_binding_test.cpp
  LIBS varnock_jobs varnock_test_support)
varnock_add_gtest(jobs_run_parts_tests LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_run_parts_test.cpp ${CMAKE_CURRENT_LIST_DIR}/run_history_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/alert_target_test.cpp
  LIBS varnock_jobs)
varnock_add_gtest(jobs_run_tests LABELS db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_run_test.cpp
  LIBS varnock_jobs varnock_test_support)
if(WIN32)
  set(killed_holder ${CMAKE_CURRENT_LIST_DIR}/killed_holder_win.cpp)
else()
  set(killed_holder ${CMAKE_CURRENT_LIST_DIR}/killed_holder_posix.cpp)
endif()
varnock_add_gtest(jobs_workbook_tests LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_parts_test.cpp ${killed_holder}
  LIBS varnock_jobs varnock_connectors varnock::mariadb varnock_test_support)
varnock_add_gtest(jobs_run_xlsx_tests LABELS db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_run_xlsx_test.cpp
  LIBS varnock_jobs varnock_test_support)
varnock_add_gtest(jobs_run_chart_tests LABELS db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_run_chart_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/chart/png_reader.cpp
  LIBS varnock_jobs varnock_test_support)
varnock_add_gtest(jobs_run_window_tests LABELS gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_with_window_test.cpp
  LIBS varnock_main_window_fixture varnock_shell Threads::Threads)
varnock_add_gtest(jobs_run_follow_up_tests LABELS db
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_follow_up_test.cpp
  LIBS varnock_jobs varnock_test_support)
if(WIN32)
  set(execution_state ${CMAKE_CURRENT_LIST_DIR}/execution_state_win.cpp)
else()
  set(execution_state ${CMAKE_CURRENT_LIST_DIR}/execution_state_posix.cpp)
endif()
varnock_add_gtest(jobs_keep_awake_tests LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keep_awake_test.cpp ${execution_state}
  LIBS varnock_jobs)
