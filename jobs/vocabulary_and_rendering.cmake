target_sources(varnock_jobs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/job_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weekdays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_tokens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/body_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/date_conversions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/date_pattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/format_decimal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/format_double.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/format_integer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/format_spec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/format_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/format_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/number_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/quote.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/value_text.cpp)
