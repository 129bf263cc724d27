# Run after a test executable is built (cmake -P): lists its test cases and writes the ctest file that
# registers the executable as a few shards, each one process running every TESTS_PER_SHARD-th case
# (GoogleTest's own sharding). A stage then starts a few dozen processes instead of one per case;
# ctest --output-on-failure shows a failing shard's output, whose summary names each failing case.
#
# Input: TEST_TARGET, TEST_EXECUTABLE, TEST_PREFIX, TEST_FILTER, TEST_LABELS (a list joined with
# "|"), TESTS_PER_SHARD, TEST_WORKING_DIR, CTEST_FILE.
cmake_minimum_required(VERSION 3.25)

set(filter_arguments "")
set(filter_text "")
if(TEST_FILTER)
  set(filter_arguments "--gtest_filter=${TEST_FILTER}")
  set(filter_text " [==[--gtest_filter=${TEST_FILTER}]==]")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests ${filter_arguments}
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_errors
                RESULT_VARIABLE listed
                TIMEOUT 60)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${listed}):\n${listing}${listing_errors}")
endif()

# Suites start a line; their cases are indented by two spaces.
string(REGEX MATCHALL "\n  [^ \n][^\n]*" cases "\n${listing}")
list(LENGTH cases case_count)
math(EXPR shard_count "(${case_count} + ${TESTS_PER_SHARD} - 1) / ${TESTS_PER_SHARD}")
if(shard_count LESS 1)
  set(shard_count 1)
endif()

string(REPLACE "|" ";" labels "${TEST_LABELS}")
set(content "# Written by TavumTestShards.cmake from ${TEST_TARGET}'s ${case_count} test cases.\n")
math(EXPR last_shard "${shard_count} - 1")
foreach(shard RANGE ${last_shard})
  set(test_name "${TEST_PREFIX}${TEST_TARGET}/${shard}")
  string(APPEND content
         "add_test([==[${test_name}]==] [==[${TEST_EXECUTABLE}]==]${filter_text})\n"
         "set_tests_properties([==[${test_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
         " LABELS [==[${labels}]==]"
         " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shard_count};GTEST_SHARD_INDEX=${shard}]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
