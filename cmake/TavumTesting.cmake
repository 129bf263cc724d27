set(tavum_test_shards_script "${CMAKE_CURRENT_LIST_DIR}/TavumTestShards.cmake")

# tavum_register_test_shards(<target> LABELS <labels...> [TEST_PREFIX <prefix>] [TEST_FILTER <gtest filter>])
# Registers a GoogleTest executable with ctest as a few shards, "<prefix><target>/<i>", each one
# process running its share of the cases (see TavumTestShards.cmake): a process start per case
# costs more than most cases. The shards are listed after each build of the executable. A "slow"
# executable's shards hold fewer cases, so that each stays well inside ctest's time limit.
function(tavum_register_test_shards name)
  cmake_parse_arguments(ARG "" "TEST_PREFIX;TEST_FILTER" "LABELS" ${ARGN})
  set(per_shard 40)
  if("slow" IN_LIST ARG_LABELS)
    set(per_shard 8)
  endif()
  list(JOIN ARG_LABELS "|" labels)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_shards.cmake")
  add_custom_command(
    TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "TEST_TARGET=${name}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>"
            -D "TEST_PREFIX=${ARG_TEST_PREFIX}" -D "TEST_FILTER=${ARG_TEST_FILTER}" -D "TEST_LABELS=${labels}"
            -D "TESTS_PER_SHARD=${per_shard}" -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "CTEST_FILE=${ctest_file}" -P "${tavum_test_shards_script}"
    BYPRODUCTS "${ctest_file}"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}"
       "if(EXISTS [==[${ctest_file}]==])\n  include([==[${ctest_file}]==])\n"
       "else()\n  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# tavum_check_optimization(<target>): a test executable's or benchmark's own sources compile at
# TAVUM_CHECK_OPTIMIZATION where it is set. Most of their compile time goes to optimising code that
# only sets up and checks (GoogleTest's macros, fixtures); the libraries they link, the code under
# test, keep the build type's level. CI sets it in the dev build, whose benchmarks are only compiled
# there (they run from the release build).
function(tavum_check_optimization name)
  if(TAVUM_CHECK_OPTIMIZATION)
    target_compile_options(${name} PRIVATE ${TAVUM_CHECK_OPTIMIZATION})
  endif()
endfunction()

# tavum_add_tests(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [NO_UNITY]
#                 [ONLY_RUN_HERE] [TEST_PREFIX <prefix>] [TEST_FILTER <gtest filter>])
# One test executable per library, registered as a few ctest shards (above). Executables labelled "slow" are
# built only with TAVUM_EXTRAS, and those labelled "unit" only with TAVUM_UNIT_TESTS unless ONLY_RUN_HERE
# says no other build runs them (the portable engine's); a target left out exists (others may refer to it) but
# is neither built by default nor registered with ctest. NO_UNITY keeps one object per source whatever
# TAVUM_UNITY says, for sources whose anonymous namespaces still share names.
function(tavum_add_tests name)
  cmake_parse_arguments(ARG "NO_UNITY;ONLY_RUN_HERE" "TEST_PREFIX;TEST_FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(extra "")
  if("slow" IN_LIST labels AND NOT TAVUM_EXTRAS)
    set(extra EXCLUDE_FROM_ALL)
  endif()
  if("unit" IN_LIST labels AND NOT TAVUM_UNIT_TESTS AND NOT ARG_ONLY_RUN_HERE)
    set(extra EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${extra} ${ARG_SOURCES})
  # Every test may make a temporary folder or a full disk with tavum_testing's helpers (tests/support).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tavum_testing GTest::gtest GTest::gmock GTest::gtest_main
                                        tavum_warnings)
  tavum_check_optimization(${name})
  target_compile_definitions(${name} PRIVATE TAVUM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TAVUM_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures")
  if(NOT ARG_NO_UNITY)
    tavum_unity(${name})
  endif()
  if(extra)
    return()
  endif()
  set(discovery "")
  if(ARG_TEST_PREFIX)
    list(APPEND discovery TEST_PREFIX "${ARG_TEST_PREFIX}")
  endif()
  if(ARG_TEST_FILTER)
    list(APPEND discovery TEST_FILTER "${ARG_TEST_FILTER}")
  endif()
  tavum_register_test_shards(${name} ${discovery} LABELS ${labels})
endfunction()

# tavum_test_runs(<test executable> <programs or files...>): the test executable starts these programs
# (or reads these built files, such as a network), so they must be built before it runs; its sources
# need nothing of theirs. A target dependency (add_dependencies) would hold every source of the test
# executable back until the programs are linked, which puts the largest test batches of the build
# last, after the engine; as dependencies of its link alone, its sources compile as early as any.
function(tavum_test_runs name)
  foreach(needed IN LISTS ARGN)
    if(TARGET ${needed})
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${needed}>")
    else()
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${needed}")
    endif()
  endforeach()
endfunction()

# tavum_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Built by default only with TAVUM_EXTRAS.
function(tavum_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(extra "")
  if(NOT TAVUM_EXTRAS)
    set(extra EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${extra} ${ARG_SOURCES})
  # The tests' helpers of tavum_testing serve benchmarks too (their engines' folders, for one).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tavum_testing benchmark::benchmark benchmark::benchmark_main
                                        tavum_warnings)
  tavum_check_optimization(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  if(ARG_LIBS STREQUAL "tavum_lib" AND TARGET tavum_lib_bench_headers)
    target_precompile_headers(${name} REUSE_FROM tavum_lib_bench_headers)
  endif()
endfunction()

# tavum_lib_bench_headers(<headers...>): with TAVUM_PCH, the benchmarks of the application library
# (LIBS tavum_lib alone) start from one precompiled copy of the given headers, made once for all of
# them: at their -O0 most of such a benchmark's compile went to parsing the application's headers
# (the shared state's alone is a third of it), and g++ takes a precompiled header made under the same
# flags, which those benchmarks share. A benchmark that needs flags of its own takes other LIBS.
function(tavum_lib_bench_headers)
  if(NOT TAVUM_PCH)
    return()
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/tavum_lib_bench_headers.cpp")
  file(WRITE "${source}" "// The precompiled headers' anchor: it compiles nothing of its own.\n")
  add_library(tavum_lib_bench_headers OBJECT EXCLUDE_FROM_ALL "${source}")
  target_link_libraries(tavum_lib_bench_headers PRIVATE tavum_lib tavum_testing benchmark::benchmark tavum_warnings)
  tavum_check_optimization(tavum_lib_bench_headers)
  target_precompile_headers(tavum_lib_bench_headers PRIVATE ${ARGN})
endfunction()

# tavum_hand_tool(<target>): a program developers run by hand, which no test starts; built by default
# only with TAVUM_EXTRAS (a build that leaves it out still compiles it on request).
function(tavum_hand_tool name)
  if(NOT TAVUM_EXTRAS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# tavum_e2e_wanted(<test name> <result variable>): whether the end-to-end test <test name> (such as
# e2e.game_journeys) is registered in this build, and the programs only it starts are built: every
# one unless TAVUM_E2E_TESTS names some (the sanitizer build names those it runs, see ./dev).
function(tavum_e2e_wanted name result)
  if(NOT TAVUM_E2E_TESTS OR name IN_LIST TAVUM_E2E_TESTS)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The bound of an end-to-end test, above its journey's one deadline (the journeys' harness ends a
# journey a minute earlier, so that it says what it was waiting for); ten at once on a loaded
# machine take many times their quiet time.
set(TAVUM_E2E_TIMEOUT 900)
