# Registers one CTest test per GoogleTest suite of a test program (the sanitizer build's way of
# running its unit tests): run after each link as
#
#   cmake -DTEST_PROGRAM=path -DTEST_FILE=out.cmake -DWORKING_DIRECTORY=dir -DTIMEOUT=s
#         [-DSUITE_COSTS=Suite=seconds,...] -P gtest_suites.cmake
#
# A suite's test is named "Suite.*" and runs the program with --gtest_filter=Suite.*, so that every
# case still runs and a failure's output names its case ("[  FAILED  ] Suite.Case"), while the
# program starts once per suite rather than once per case: instrumented, each start and exit costs
# about 0.2 s, more than most cases take.
#
# CTest starts tests by falling COST until it has measured them; a suite's COST is a tenth of a
# second a case, or the seconds SUITE_COSTS gives it, so that the long suites do not end a fresh
# run alone.

foreach(var TEST_PROGRAM TEST_FILE WORKING_DIRECTORY TIMEOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "gtest_suites.cmake: ${var} is not set")
  endif()
endforeach()

# The listing as JSON: the text form prints each parameter's value, which may hold anything.
set(listing_file "${TEST_FILE}.json")
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests "--gtest_output=json:${listing_file}"
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gtest_suites.cmake: ${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${output}")
endif()
file(READ "${listing_file}" listing)
file(REMOVE "${listing_file}")

set(suites)
string(JSON count LENGTH "${listing}" testsuites)
if(count EQUAL 0)
  message(FATAL_ERROR "gtest_suites.cmake: ${TEST_PROGRAM} lists no tests")
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON suite GET "${listing}" testsuites ${i} name)
  string(JSON cases GET "${listing}" testsuites ${i} tests)
  list(APPEND suites "${suite}")
  string(MAKE_C_IDENTIFIER "${suite}" key)
  set(cases_${key} ${cases})
endforeach()

string(REPLACE "," ";" costs "${SUITE_COSTS}")
foreach(entry IN LISTS costs)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 suite)
  list(GET entry 1 seconds)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  set(cost_${key} ${seconds})
endforeach()

set(out "# Written by gtest_suites.cmake from ${TEST_PROGRAM} --gtest_list_tests\n")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  # A tenth of a second a case, about what most take.
  math(EXPR whole "${cases_${key}} / 10")
  math(EXPR tenths "${cases_${key}} % 10")
  set(cost "${whole}.${tenths}")
  if(DEFINED cost_${key})
    set(cost ${cost_${key}})
  endif()
  string(APPEND out "add_test([=[${suite}.*]=] [=[${TEST_PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${suite}.*]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=]"
    " TIMEOUT ${TIMEOUT} COST ${cost})\n")
endforeach()
file(WRITE "${TEST_FILE}" "${out}")
