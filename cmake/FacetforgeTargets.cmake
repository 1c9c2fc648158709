# Shared build settings for every Facetforge target.

# A compiler launcher (ccache) caches whole compiles instead, and would not cache a build that
# uses precompiled headers.
if(CMAKE_CXX_COMPILER_LAUNCHER OR DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  set(ff_pch_default OFF)
else()
  set(ff_pch_default ON)
endif()

# ff_target_settings(<target> [NO_COVERAGE]): NO_COVERAGE leaves out the fuzzers' coverage
# instrumentation, which only the libraries and fuzz targets need (tests and benchmarks would only
# compile and run slower with it).
function(ff_target_settings target)
  cmake_parse_arguments(ARG "NO_COVERAGE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  # GCC 12 at -O3 warns inside its own string and algorithm headers about copies and compares of
  # impossible sizes on paths it cannot rule out (false positives fixed in later releases).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
                           $<$<CONFIG:Release>:-Wno-restrict -Wno-stringop-overread>)
  endif()
  if(FF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(FF_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(FF_FUZZ AND NOT ARG_NO_COVERAGE)
    # Coverage instrumentation in every library, so the fuzzers are guided by the code they test.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# The precompiled header the libraries share: the standard headers most of them include, which
# each of their batches otherwise reads again (2 to 3 CPU-seconds a batch for clang). Off with a
# compiler launcher, as the tests' one is.
option(FF_LIBRARY_PCH "Compile the libraries with one shared precompiled header"
       ${ff_pch_default})

function(ff_add_library_pch)
  set(source ${CMAKE_BINARY_DIR}/ff_library_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The libraries' precompiled header's own compile.\n")
  add_library(ff_library_pch OBJECT ${source})
  target_include_directories(ff_library_pch PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(ff_library_pch PRIVATE OpenMP::OpenMP_CXX)
  target_compile_definitions(ff_library_pch PRIVATE FF_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                                                    FF_VERSION_MINOR=${PROJECT_VERSION_MINOR})
  ff_target_settings(ff_library_pch)
  target_precompile_headers(ff_library_pch PRIVATE
    <algorithm> <array> <atomic> <cctype> <cerrno> <charconv> <chrono> <climits> <cmath>
    <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional>
    <limits> <map> <memory> <mutex> <new> <optional> <set> <span> <sstream> <string>
    <string_view> <system_error> <unordered_map> <unordered_set> <utility> <variant> <vector>)
endfunction()

# ff_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Globs the .cpp files of the current folder (not sub-folders: each sub-folder is its own library).
function(ff_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder that holds only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    target_compile_definitions(${name} INTERFACE FF_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                                                 FF_VERSION_MINOR=${PROJECT_VERSION_MINOR})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_definitions(${name} PUBLIC FF_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                                            FF_VERSION_MINOR=${PROJECT_VERSION_MINOR})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  ff_target_settings(${name})
  # The libraries that carry OpenMP (all above the platform layer) compile with the same flags,
  # so they can share one precompiled header.
  set(openmp OFF)
  foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
    if(dep STREQUAL "OpenMP::OpenMP_CXX")
      set(openmp ON)
    elseif(TARGET ${dep})
      get_target_property(dep_openmp ${dep} FF_OPENMP)
      if(dep_openmp)
        set(openmp ON)
      endif()
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES FF_OPENMP ${openmp})
  # Clang's builds only: GCC 12 optimising the libraries through the shared header warns of
  # copies past a short string's inline buffer in libstdc++'s concatenations, false positives
  # that stop a build whose warnings are errors.
  if(FF_LIBRARY_PCH AND openmp AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    if(NOT TARGET ff_library_pch)
      ff_add_library_pch()
    endif()
    target_precompile_headers(${name} REUSE_FROM ff_library_pch)
  endif()
endfunction()

# The compile settings of all test code.
function(ff_test_code_settings target)
  target_compile_definitions(${target} PRIVATE FF_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  ff_target_settings(${target} NO_COVERAGE)
  # GCC 12 optimising the tests' joined strings (paths, names) warns of copies past a short
  # string's inline buffer on paths it cannot rule out: false positives, fixed in later releases.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(
      ${target} PRIVATE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-array-bounds -Wno-stringop-overflow>)
  endif()
  # For example -O0 in an optimised build that runs few of the tests: the test code itself then
  # compiles faster, the libraries it tests keep the build's own optimisation.
  if(FF_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${FF_TEST_COMPILE_OPTIONS})
  endif()
endfunction()

# The precompiled header every test program shares: GoogleTest and the standard headers most
# tests include, which otherwise cost more to compile than most test files themselves. A
# compiler launcher (ccache) caches whole compiles instead, and would not cache these.
option(FF_TEST_PCH "Compile the test programs with one shared precompiled header"
       ${ff_pch_default})

function(ff_add_test_pch)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/ff_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The shared precompiled header's own compile.\n")
  add_library(ff_test_pch OBJECT ${source})
  target_link_libraries(ff_test_pch PRIVATE ff_core GTest::gtest)
  ff_test_code_settings(ff_test_pch)
  target_precompile_headers(ff_test_pch PRIVATE
    <gtest/gtest.h>
    <algorithm> <any> <array> <atomic> <bit> <cassert> <cctype> <cerrno> <cfloat> <chrono>
    <climits> <clocale> <cmath> <compare> <concepts> <condition_variable> <cstddef> <cstdint>
    <cstdio> <cstdlib> <cstring> <ctime> <deque> <exception> <filesystem> <fstream> <functional>
    <future> <initializer_list> <iomanip> <ios> <iosfwd> <iostream> <istream> <iterator> <limits>
    <locale> <map> <memory> <mutex> <new> <numbers> <numeric> <optional> <ostream> <random>
    <ratio> <set> <span> <sstream> <stdexcept> <stop_token> <string> <string_view>
    <system_error> <thread> <tuple> <type_traits> <typeinfo> <unordered_map> <unordered_set>
    <utility> <variant> <vector>)
endfunction()

# A build that runs only some test programs (the optimised build of test.sh runs the numeric
# cases) still compiles the others, for the warnings of its compiler, but only checks their
# syntax: no code, no link, no tests registered. Unset, every program is built whole.
set(FF_TEST_PROGRAMS_BUILT "" CACHE STRING
    "When set, the only test programs built whole; the others are compiled with -fsyntax-only")

# ff_test_folder(<folder> DEPS <libs>... [SANITIZER_ENV <VAR=value>...] [COST <seconds>]): one
# GoogleTest executable per source folder; SANITIZER_ENV is set for its runs in the sanitizer
# build. COST, about the seconds a share takes, lets a fresh build's first run (which has no
# timings of its own yet) start the longest shares first instead of ending on one of them.
function(ff_test_folder folder)
  cmake_parse_arguments(ARG "" "LABEL;SHARDS;COST" "DEPS;SANITIZER_ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" tname "ff_${folder}_tests")
  set(syntax_only OFF)
  if(FF_TEST_PROGRAMS_BUILT AND NOT tname IN_LIST FF_TEST_PROGRAMS_BUILT)
    set(syntax_only ON)
  endif()
  if(syntax_only)
    add_library(${tname} OBJECT ${sources})
  else()
    add_executable(${tname} ${sources})
  endif()
  target_link_libraries(${tname} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  ff_test_code_settings(${tname})
  if(syntax_only)
    target_compile_options(${tname} PRIVATE -fsyntax-only)
  endif()
  # Batches of 32: a test file's compile is mostly the project headers it shares with its
  # neighbours, read once a batch (the libraries' batches stay at 16: their compile is mostly code
  # generation, and larger ones gained little and join files whose helpers share names).
  set_target_properties(${tname} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 32)
  if(FF_TEST_PCH)
    if(NOT TARGET ff_test_pch)
      ff_add_test_pch()
    endif()
    # The core library's usage requirements (OpenMP among them) for every program, so that all
    # compile with the same flags and can share the one precompiled header.
    target_link_libraries(${tname} PRIVATE ff_core)
    target_precompile_headers(${tname} REUSE_FROM ff_test_pch)
  endif()
  if(syntax_only)
    return()
  endif()
  set(label ${folder})
  if(ARG_LABEL)
    list(APPEND label ${ARG_LABEL})
  endif()
  set(env "")
  if(FF_SANITIZE AND ARG_SANITIZER_ENV)
    set(env ${ARG_SANITIZER_ENV})
  endif()
  if(FF_TEST_SHARDS GREATER 0)
    # A slow program (SHARDS n) runs as n shares or more, so that its shares take about as long
    # as the other programs' and the run does not end waiting for one of them.
    set(shards ${FF_TEST_SHARDS})
    if(ARG_SHARDS AND ARG_SHARDS GREATER shards)
      set(shards ${ARG_SHARDS})
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${tname}.${index} COMMAND ${tname})
      set_tests_properties(${tname}.${index} PROPERTIES LABELS "${label}"
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};${env}")
      if(ARG_COST)
        set_tests_properties(${tname}.${index} PROPERTIES COST ${ARG_COST})
      endif()
    endforeach()
  else()
    gtest_discover_tests(${tname} PROPERTIES LABELS "${label}" ENVIRONMENT "${env}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
