# The whole result of a run as an Excel workbook beside its message (libxlsxwriter).
target_sources(varnock_jobs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/result_workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_attachment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_names.cpp)
if(WIN32)
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/workbook_file_win.cpp)
else()
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/workbook_file_posix.cpp)
endif()
target_link_libraries(varnock_jobs PRIVATE varnock::xlsxwriter)
