# Sketch solve benchmarks. SolveSpace's libslvs (Debian libslvs1-dev), when present, runs the same
# sketches side by side as a comparison peer; the program builds without it.
vx_bench(NAME sketch_solve SOURCES ${CMAKE_CURRENT_LIST_DIR}/sketch_solve.cpp DEPS vx_sketch)
find_path(VX_SLVS_INCLUDE slvs.h)
find_library(VX_SLVS_LIBRARY slvs)
if(VX_SLVS_INCLUDE AND VX_SLVS_LIBRARY)
  target_include_directories(sketch_solve SYSTEM PRIVATE ${VX_SLVS_INCLUDE})
  target_link_libraries(sketch_solve PRIVATE ${VX_SLVS_LIBRARY})
  target_compile_definitions(sketch_solve PRIVATE VX_HAVE_SLVS=1)
else()
  message(STATUS "sketch_solve: libslvs not found, comparison cases left out")
endif()
