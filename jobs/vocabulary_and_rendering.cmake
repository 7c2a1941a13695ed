target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/placeholder.cpp)
