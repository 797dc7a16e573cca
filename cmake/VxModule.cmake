# vx_library(NAME <target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   One module: a static library whose include root is libs/, so "expr/parser.hpp".
# vx_test(NAME <target> SOURCES ... [DEPS ...])
#   A GoogleTest program registered with CTest, case by case.
set(VX_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/libs")

function(vx_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC "${VX_INCLUDE_ROOT}")
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNINGS})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(vx_test)
  if(NOT VX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Sanitizer options come from scripts/test.sh, which sets them for the whole run.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# vx_bench(NAME <target> SOURCES ... [DEPS ...])
function(vx_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
