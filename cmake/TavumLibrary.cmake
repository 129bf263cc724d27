# tavum_glob_library(<name> [SOURCE_DIR <dir>] [INCLUDE_DIR <dir>] [EXCLUDE <regex>] [ONLY <regex>]
#                    [LIBRARY_EXCLUDE <regex>] [TESTS <base>] [NO_TESTS]
#                    [DEPS <targets...>] [PRIVATE_DEPS <targets...>] [TEST_DEPS <targets...>] [NO_UNITY])
# A static library from the current folder: every .cpp under SOURCE_DIR (default src/, recursively)
# except the tests and the files matching EXCLUDE (or not matching ONLY). Where one source tree holds
# several libraries, each lower one takes its files with ONLY and leaves its tests (NO_TESTS) to the
# library above, which leaves the lower ones' sources out with LIBRARY_EXCLUDE and runs their tests
# with its own. Public headers sit in include/, the source folder
# private to the library and its tests; or, with INCLUDE_DIR, headers sit beside their sources and
# everyone, the library's own files too, reaches them through that folder alone. Every *_test.cpp goes into the test executable
# <base>_tests and every *_slow_test.cpp into <base>_slow_tests, labelled "slow" (left out of the default
# test run); <base> defaults to <name>. A new file needs no edit in any CMakeLists.txt. The tests
# compile in batches (TAVUM_UNITY) unless NO_UNITY says their files still share names.
# Sets <name>_SOURCES and <name>_TESTS in the caller's scope, for a second build of the same files.
function(tavum_glob_library name)
  cmake_parse_arguments(ARG "NO_UNITY;NO_TESTS" "SOURCE_DIR;INCLUDE_DIR;EXCLUDE;ONLY;LIBRARY_EXCLUDE;TESTS"
                        "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  set(unity "")
  if(ARG_NO_UNITY)
    set(unity NO_UNITY)
  endif()
  set(source_dir "${CMAKE_CURRENT_SOURCE_DIR}/src")
  if(ARG_SOURCE_DIR)
    get_filename_component(source_dir "${ARG_SOURCE_DIR}" ABSOLUTE)
  endif()
  set(include_dir "${CMAKE_CURRENT_SOURCE_DIR}/include")
  set(private_include_dir "${source_dir}")
  if(ARG_INCLUDE_DIR)
    get_filename_component(include_dir "${ARG_INCLUDE_DIR}" ABSOLUTE)
    set(private_include_dir "")
  endif()
  set(tests_base ${name})
  if(ARG_TESTS)
    set(tests_base ${ARG_TESTS})
  endif()

  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${source_dir}/*.cpp")
  if(ARG_EXCLUDE)
    list(FILTER all_sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(ARG_ONLY)
    list(FILTER all_sources INCLUDE REGEX "${ARG_ONLY}")
  endif()
  set(sources ${all_sources})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  if(ARG_LIBRARY_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_LIBRARY_EXCLUDE}")
  endif()
  set(tests ${all_sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(slow_tests ${tests})
  list(FILTER slow_tests INCLUDE REGEX "_slow_test\\.cpp$")
  list(FILTER tests EXCLUDE REGEX "_slow_test\\.cpp$")

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${include_dir}")
  if(private_include_dir)
    target_include_directories(${name} PRIVATE "${private_include_dir}")
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} tavum_warnings)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  if(NOT ARG_NO_UNITY)
    tavum_unity(${name})
  endif()

  foreach(kind tests slow_tests)
    if(NOT ${kind} OR ARG_NO_TESTS)
      continue()
    endif()
    set(labels unit)
    if(kind STREQUAL "slow_tests")
      set(labels slow)
    endif()
    tavum_add_tests(${tests_base}_${kind} SOURCES ${${kind}} LIBS ${name} ${ARG_TEST_DEPS} LABELS ${labels} ${unity})
    if(private_include_dir)
      target_include_directories(${tests_base}_${kind} PRIVATE "${private_include_dir}")
    endif()
  endforeach()

  set(${name}_SOURCES ${sources} PARENT_SCOPE)
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()
