# The job run and the scheduler with its binding to job records.
target_sources(varnock_jobs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/alert_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/missed_fire_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/running_jobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_trigger.cpp)
if(WIN32)
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/schedule_zone_win.cpp)
  target_link_libraries(varnock_jobs PUBLIC Threads::Threads)
else()
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/schedule_zone_icu.cpp)
  target_link_libraries(varnock_jobs PUBLIC varnock::icu_i18n Threads::Threads)
endif()
