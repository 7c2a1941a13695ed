# The job run and the scheduler with its binding to job records.
target_sources(varnock_jobs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/job_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_run_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheduler_trigger.cpp)
target_link_libraries(varnock_jobs PUBLIC ICU::i18n Threads::Threads)
