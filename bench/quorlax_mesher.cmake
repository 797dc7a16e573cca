# Volume mesher: an L-bracket of about 200 faces meshed at three sizes, beside TetGen (-q, its meshing
# timed from its own statistics) and gmsh's HXT through gmsh's API in the same process when they are
# installed (Debian tetgen and libgmsh-dev).
vx_bench(NAME vx_quorlax_mesher_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/quorlax_mesher_bench.cpp"
         DEPS vx_quorlax_mesher vx_kernel_bridge)
find_path(VX_GMSH_INCLUDE gmsh.h)
find_library(VX_GMSH_LIBRARY gmsh)
if(VX_GMSH_INCLUDE AND VX_GMSH_LIBRARY)
  target_include_directories(vx_quorlax_mesher_bench SYSTEM PRIVATE ${VX_GMSH_INCLUDE})
  target_link_libraries(vx_quorlax_mesher_bench PRIVATE ${VX_GMSH_LIBRARY})
  target_compile_definitions(vx_quorlax_mesher_bench PRIVATE VX_HAVE_GMSH=1)
else()
  message(STATUS "quorlax_mesher_bench: gmsh's API not found, its side left out")
endif()
