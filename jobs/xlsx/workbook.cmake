# The whole result of a run as an Excel workbook beside its message (libxlsxwriter).
target_sources(varnock_jobs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/result_spool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_attachment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_size_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook_names.cpp)
if(WIN32)
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/workbook_file_win.cpp)
else()
  target_sources(varnock_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/workbook_file_posix.cpp)
endif()
target_link_libraries(varnock_jobs PRIVATE varnock::xlsxwriter)
# zlib for the size the zipped sheets will have (sheet_size_meter.cpp); the Windows libxlsxwriter
# carries its own.
if(NOT WIN32)
  find_package(ZLIB REQUIRED)
  target_link_libraries(varnock_jobs PRIVATE ZLIB::ZLIB)
endif()
