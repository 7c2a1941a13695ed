# The whole-program test: the built varnock executable, started as a user starts it, logged in with
# real X key events and left to deliver a minute's reports to a fake Bot API.
#
# It types into the focused X window, so it gets an Xvfb display of its own: the shared display
# hosts other GUI tests that take the input focus while they run. A window manager runs there, as
# on a user's desktop: Wine's windows take the keyboard focus only from one.
set(VARNOCK_WHOLE_PROGRAM_XVFB_DIR "${CMAKE_BINARY_DIR}/test-xvfb-whole-program")
add_test(NAME service.xvfb.whole_program.start
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/support/xvfb-test-display start
                 ${VARNOCK_WHOLE_PROGRAM_XVFB_DIR} 1600x1000 wm)
add_test(NAME service.xvfb.whole_program.stop
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/support/xvfb-test-display stop
                 ${VARNOCK_WHOLE_PROGRAM_XVFB_DIR})
set_tests_properties(service.xvfb.whole_program.start PROPERTIES
  FIXTURES_SETUP whole_program_display LABELS gui)
set_tests_properties(service.xvfb.whole_program.stop PROPERTIES
  FIXTURES_CLEANUP whole_program_display LABELS gui)

add_executable(whole_program_test
  ${CMAKE_CURRENT_LIST_DIR}/whole_program/whole_program_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_program/child_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_program/x_display.cpp)
target_include_directories(whole_program_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(whole_program_test PRIVATE
  varnock_test_support varnock_util GTest::gtest GTest::gtest_main)
target_compile_definitions(whole_program_test PRIVATE
  WHOLE_PROGRAM_XVFB_DIR="${VARNOCK_WHOLE_PROGRAM_XVFB_DIR}"
  VARNOCK_BINARY_DIR="${PROJECT_BINARY_DIR}"
  VARNOCK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
varnock_target_defaults(whole_program_test)
add_dependencies(whole_program_test varnock)

# One ctest entry for the scenarios; each waits up to a minute or two for the scheduled runs.
add_test(NAME whole_program COMMAND whole_program_test)
set_tests_properties(whole_program PROPERTIES
  LABELS "gui;db"
  FIXTURES_REQUIRED "db;whole_program_display"
  TIMEOUT 480)
