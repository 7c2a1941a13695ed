# The Tk test harness (varnock_tk_harness), shared by the GUI tests of every window: a real
# interpreter on the Xvfb display of the gui fixture, event pumping, and a recorder that stands in
# for tk_messageBox, the real message box as a user meets it, and the keypad's Enter and the
# notices of sleep and session end as each system sends them. Included from tests/CMakeLists.txt,
# where VARNOCK_TEST_XVFB_DIR is set.
add_library(varnock_tk_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/tk_harness.cpp)
if(WIN32)
  target_sources(varnock_tk_harness PRIVATE ${CMAKE_CURRENT_LIST_DIR}/real_message_box_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keypad_enter_win.cpp ${CMAKE_CURRENT_LIST_DIR}/system_notice_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dpi_awareness_win.cpp)
else()
  target_sources(varnock_tk_harness PRIVATE ${CMAKE_CURRENT_LIST_DIR}/real_message_box_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keypad_enter_x11.cpp ${CMAKE_CURRENT_LIST_DIR}/system_notice_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dpi_awareness_x11.cpp)
endif()
target_include_directories(varnock_tk_harness PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(varnock_tk_harness PUBLIC varnock_tk GTest::gtest varnock_test_support
  PRIVATE varnock_util)
target_compile_definitions(varnock_tk_harness PRIVATE
  VARNOCK_TEST_XVFB_DIR="${VARNOCK_TEST_XVFB_DIR}")
varnock_target_defaults(varnock_tk_harness)
