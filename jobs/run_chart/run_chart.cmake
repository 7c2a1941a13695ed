# A run's chart: its rows collected while the query is read, the picture sent after the text.
target_sources(varnock_jobs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chart_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_chart.cpp)
target_link_libraries(varnock_jobs PUBLIC varnock_chart)
