# cmake -DPROGRAM=<test program> -DOUT=<file> -P test_suites_list.cmake
# Writes the names of a GoogleTest program's suites into OUT, one a line, in the program's order
# (cmake/TestSuites.cmake turns each into a CTest test). A program that cannot list its tests
# fails the build, as it would fail every test.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

# A suite's line starts in the first column and ends with its dot ("Suite." or, for a typed or
# value-parameterised suite, "Prefix/Suite." and a comment); its tests follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    string(APPEND suites "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(suites STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()

# Rewritten only when the list changed, so that CTest's view of the tests does not churn.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL suites)
  file(WRITE ${OUT} "${suites}")
endif()
