# brindlemark_test_suites(TARGET [TEST_PREFIX prefix] [PROPERTIES name value ...])
#
# Registers a GoogleTest program with CTest as one test per suite: "<prefix><Suite>" runs the
# program with --gtest_filter=<Suite>.*, so every test of the suite runs, in one process.
#
# One process per test (GoogleTest's own gtest_discover_tests) paid the program's start for every
# test: loading some seventy shared libraries took about 30 ms of CPU time, more than most tests
# themselves, and over three thousand tests that was a sixth of the whole test run on two cores.
# A suite's tests share a fixture class and a subject, and every program passes when all its
# tests run in one process, so a suite is the unit CTest schedules. GoogleTest still prints
# every test's result; a failing suite's output (ctest --output-on-failure) names the tests that
# failed. One test alone: ctest -R <Suite> --verbose, or the program with --gtest_filter.
#
# The suites are listed after each link (the program's --gtest_list_tests, read by
# cmake/test_suites_list.cmake) into <target>_suites.txt; CTest reads that list when it runs.
function(brindlemark_test_suites target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX" "PROPERTIES" ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUT=${list_file}
            -P ${PROJECT_SOURCE_DIR}/cmake/test_suites_list.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    BYPRODUCTS ${list_file}
    VERBATIM)

  # The properties every suite of this program gets, as set_tests_properties arguments.
  set(properties "")
  foreach(item IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  file(GENERATE OUTPUT ${include_file} CONTENT
"# Written by brindlemark_test_suites (cmake/TestSuites.cmake): one CTest test per suite.
if(EXISTS [==[${list_file}]==])
  file(STRINGS [==[${list_file}]==] suites)
  foreach(suite IN LISTS suites)
    add_test(\"${ARG_TEST_PREFIX}\${suite}\" [==[$<TARGET_FILE:${target}>]==]
             \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"${ARG_TEST_PREFIX}\${suite}\" PROPERTIES
                         WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]${properties})
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
