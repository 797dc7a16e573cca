# vx_library(NAME <target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   One module: a static library whose include root is libs/, so "expr/parser.hpp".
# vx_test(NAME <target> SOURCES ... [DEPS ...] [HEAVY_TESTS Suite.Case ...] [HEAVY_UNITS file.cpp ...]
#         [PROCESSORS n] [WHOLE_SHARDS n])
#   A GoogleTest program registered with CTest, case by case, and once whole (<target>.whole, label
#   "whole": every case but the heavy ones in one process); HEAVY_TESTS start first in a parallel run.
#   HEAVY_UNITS (paths as in SOURCES, or relative to the folder) compile in the record pool.
#   PROCESSORS: the cores one case keeps busy (a parallel ctest counts them against its -j), and its
#   cases start before the light ones. WHOLE_SHARDS: the whole run split into that many processes, each
#   every n-th case in the program's order (<target>.whole.0 ...), side by side.
get_filename_component(VX_INCLUDE_ROOT "${CMAKE_CURRENT_LIST_DIR}/../libs" ABSOLUTE)

# The record-heavy units (descriptor instantiations, the journal step codecs) take several times the memory
# of the others to compile; with Ninja they run in a pool of their own, VX_RECORD_JOBS at a time
# (scripts/test.sh sets it from the available memory).
set(VX_RECORD_JOBS 2 CACHE STRING "How many record-heavy units compile at once (Ninja)")
set(VX_RECORD_UNITS "_records[^/]*\\.cpp$|_instances\\.cpp$|/journal_[^/]*steps\\.cpp$")
if(VX_RECORD_JOBS LESS 1)
  set(VX_RECORD_JOBS 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS vx_records=${VX_RECORD_JOBS})

# A sanitized test program's link takes two to three gigabytes, and the last minutes of a build link many
# at once: links run in a pool of their own, VX_LINK_JOBS at a time (scripts/build-env.sh sets it from the
# available memory).
set(VX_LINK_JOBS 2 CACHE STRING "How many programs and libraries link at once (Ninja)")
if(VX_LINK_JOBS LESS 1)
  set(VX_LINK_JOBS 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS vx_links=${VX_LINK_JOBS})
set(CMAKE_JOB_POOL_LINK vx_links)

# The heavy units (test files that generate, write, read and compare many records at once, a few library
# files) take about a gigabyte. With that much memory or more, g++ collects its garbage only once its heap
# has doubled since the last collection, so their peak was near twice what they hold; collecting at 40 %
# growth keeps them well below, for a few seconds of collecting, and leaves the code unchanged. The
# descriptor files (VX_RECORD_UNITS) do not take it: there it tripled the time spent collecting.
set(VX_HEAVY_OPTIONS $<$<CXX_COMPILER_ID:GNU>:--param=ggc-min-expand=40>)

# vx_heavy_units(<list variable> <heavy variable> NAME units...): moves the named units (paths as in the
# list, or relative to the folder) from the list into <heavy variable>; a name that is not in the list
# stops the configure.
function(vx_heavy_units list_var heavy_var name)
  set(list ${${list_var}})
  set(heavy "")
  foreach(unit IN LISTS ARGN)
    get_filename_component(unit "${unit}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT unit IN_LIST list)
      message(FATAL_ERROR "${name}: heavy unit ${unit} is not one of its sources")
    endif()
    list(REMOVE_ITEM list "${unit}")
    list(APPEND heavy "${unit}")
  endforeach()
  set(${list_var} ${list} PARENT_SCOPE)
  set(${heavy_var} ${heavy} PARENT_SCOPE)
endfunction()

function(vx_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS;HEAVY_UNITS" ${ARGN})
  set(heavy ${ARG_SOURCES})
  list(FILTER heavy INCLUDE REGEX "${VX_RECORD_UNITS}")
  set(light ${ARG_SOURCES})
  if(heavy)
    list(REMOVE_ITEM light ${heavy})
    # Compiled as the library's own sources would be, only in the pool.
    add_library(${ARG_NAME}_records OBJECT ${heavy})
    set_property(TARGET ${ARG_NAME}_records PROPERTY JOB_POOL_COMPILE vx_records)
    target_include_directories(${ARG_NAME}_records PUBLIC "${VX_INCLUDE_ROOT}")
    target_compile_options(${ARG_NAME}_records PRIVATE ${VX_WARNINGS})
    target_link_libraries(${ARG_NAME}_records PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    list(APPEND light $<TARGET_OBJECTS:${ARG_NAME}_records>)
  endif()
  vx_heavy_units(light big ${ARG_NAME} ${ARG_HEAVY_UNITS})
  if(big)
    # Other units near a gigabyte: in the pool, collecting garbage sooner.
    add_library(${ARG_NAME}_heavy OBJECT ${big})
    set_property(TARGET ${ARG_NAME}_heavy PROPERTY JOB_POOL_COMPILE vx_records)
    target_include_directories(${ARG_NAME}_heavy PUBLIC "${VX_INCLUDE_ROOT}")
    target_compile_options(${ARG_NAME}_heavy PRIVATE ${VX_WARNINGS} ${VX_HEAVY_OPTIONS})
    target_link_libraries(${ARG_NAME}_heavy PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    list(APPEND light $<TARGET_OBJECTS:${ARG_NAME}_heavy>)
  endif()
  add_library(${ARG_NAME} STATIC ${light})
  target_include_directories(${ARG_NAME} PUBLIC "${VX_INCLUDE_ROOT}")
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNINGS})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(vx_test)
  if(NOT VX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "NAME;PROCESSORS;WHOLE_SHARDS" "SOURCES;DEPS;HEAVY_TESTS;HEAVY_UNITS" ${ARGN})
  set(light ${ARG_SOURCES})
  vx_heavy_units(light heavy ${ARG_NAME} ${ARG_HEAVY_UNITS})
  add_executable(${ARG_NAME} ${light})
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(heavy)
    # Compiled as the program's own sources would be, only in the pool.
    add_library(${ARG_NAME}_heavy OBJECT ${heavy})
    set_property(TARGET ${ARG_NAME}_heavy PROPERTY JOB_POOL_COMPILE vx_records)
    target_compile_options(${ARG_NAME}_heavy PRIVATE ${VX_WARNINGS} ${VX_HEAVY_OPTIONS})
    target_link_libraries(${ARG_NAME}_heavy PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_sources(${ARG_NAME} PRIVATE $<TARGET_OBJECTS:${ARG_NAME}_heavy>)
  endif()
  # Sanitizer options come from scripts/test.sh, which sets them for the whole run.
  # SERIAL: each case runs with nothing beside it. PROCESSORS: each case counts for that many of the
  # parallel run's slots (the window tests: the program, its software GL threads, its X server) and,
  # taking tens of seconds, starts ahead of the unit cases so that none is left to run alone at the end.
  if(ARG_SERIAL)
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
  elseif(ARG_PROCESSORS)
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES PROCESSORS ${ARG_PROCESSORS} COST 1000)
  else()
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
  # Each case above runs in a process of its own, which hides what one case leaves behind for the next
  # (a freed block still referenced, a global changed). This entry runs every case but the heavy ones in
  # one process, in the program's order; it carries the label "whole", which scripts/test.sh runs apart.
  set(whole_filter "*")
  if(ARG_HEAVY_TESTS)
    list(JOIN ARG_HEAVY_TESTS ":" heavy_list)
    set(whole_filter "-${heavy_list}")
  endif()
  if(ARG_WHOLE_SHARDS GREATER 1)
    # GoogleTest's own sharding: shard i runs every case whose position modulo the count is i, in order.
    math(EXPR last "${ARG_WHOLE_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${ARG_NAME}.whole.${shard} COMMAND ${ARG_NAME} --gtest_filter=${whole_filter})
      set_tests_properties(${ARG_NAME}.whole.${shard} PROPERTIES LABELS whole TIMEOUT 3600 COST 1000
                           ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_WHOLE_SHARDS};GTEST_SHARD_INDEX=${shard}")
      if(ARG_PROCESSORS)
        set_tests_properties(${ARG_NAME}.whole.${shard} PROPERTIES PROCESSORS ${ARG_PROCESSORS})
      endif()
    endforeach()
  else()
    add_test(NAME ${ARG_NAME}.whole COMMAND ${ARG_NAME} --gtest_filter=${whole_filter})
    set_tests_properties(${ARG_NAME}.whole PROPERTIES LABELS whole TIMEOUT 3600)
    if(ARG_SERIAL)
      set_tests_properties(${ARG_NAME}.whole PROPERTIES RUN_SERIAL TRUE)
    elseif(ARG_PROCESSORS)
      set_tests_properties(${ARG_NAME}.whole PROPERTIES PROCESSORS ${ARG_PROCESSORS})
    endif()
  endif()
  # A parallel ctest starts the tests by falling COST, and the others by their time in the last run (none on
  # a fresh clone): the cases that take minutes get a cost above any measured time, so that none of them
  # starts last, alone, near the timeout. The cases are known only once discovered, at test time: this file
  # is read after the discovered list.
  if(ARG_HEAVY_TESTS)
    set(costs "")
    foreach(test IN LISTS ARG_HEAVY_TESTS)
      string(APPEND costs "set_tests_properties([=[${test}]=] PROPERTIES COST 100000)\n")
    endforeach()
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_costs.cmake" CONTENT "${costs}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_costs.cmake")
  endif()
endfunction()

# vx_bench(NAME <target> SOURCES ... [DEPS ...])
function(vx_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} vx_bench_heap benchmark::benchmark benchmark::benchmark_main)
endfunction()

# vx_module(NAME <target> [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...] [HEAVY_TESTS Suite.Case ...]
#           [HEAVY_UNITS tests/file.cpp ...])
#   A module whose sources are the *.cpp of its folder and its sub-folders (not tests/, nor a sub-folder that
#   is a module of its own), and whose tests are tests/*.cpp, so that files can be added without editing
#   the list. A folder without sources yet gives an interface target. HEAVY_TESTS names the test cases
#   that take minutes: a parallel run starts them first. HEAVY_UNITS names the files (library or tests/)
#   that take about a gigabyte to compile: they go to the record pool with the library's record files, and
#   collect their garbage sooner.
function(vx_module)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS;TEST_DEPS;HEAVY_TESTS;HEAVY_UNITS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/tests/")
  file(GLOB_RECURSE child_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(child IN LISTS child_lists)
    get_filename_component(child_dir "${child}" DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${child_dir}/")
  endforeach()
  file(GLOB test_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  set(lib_heavy "")
  set(test_heavy "")
  foreach(unit IN LISTS ARG_HEAVY_UNITS)
    if(unit MATCHES "^tests/")
      list(APPEND test_heavy "${unit}")
    else()
      list(APPEND lib_heavy "${unit}")
    endif()
  endforeach()
  if(srcs)
    vx_library(NAME ${ARG_NAME} SOURCES ${srcs} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS}
               HEAVY_UNITS ${lib_heavy})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE "${VX_INCLUDE_ROOT}")
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
  if(test_srcs)
    vx_test(NAME ${ARG_NAME}_tests SOURCES ${test_srcs} DEPS ${ARG_NAME} ${ARG_PRIVATE_DEPS} ${ARG_TEST_DEPS}
            HEAVY_TESTS ${ARG_HEAVY_TESTS} HEAVY_UNITS ${test_heavy})
  endif()
endfunction()
