# The job run and the scheduler with its binding to job records.
target_sources(varnock_jobs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alert_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/missed_fire_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_follow_up.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/running_jobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_trigger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sleep_line.cpp)
# The computer's sleep: the awake counter the scheduler compares the wall clock with, and the
# request that keeps it up while a report is sent.
if(WIN32)
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/awake_time_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keep_awake_win.cpp)
else()
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/awake_time_posix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keep_awake_posix.cpp)
endif()
if(WIN32)
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/schedule_zone_win.cpp)
  target_link_libraries(varnock_jobs PUBLIC Threads::Threads)
else()
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/schedule_zone_icu.cpp)
  target_link_libraries(varnock_jobs PUBLIC varnock::icu_i18n Threads::Threads)
endif()
