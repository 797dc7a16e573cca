# 3D sketch solve: a chain of 300 points held by a Fixed point, Distance and Angle relations, beside
# SolveSpace's libslvs (Debian libslvs1-dev) solving the same system in 3D, in the same run.
vx_bench(NAME sketch3d_solve SOURCES ${CMAKE_CURRENT_LIST_DIR}/sketch3d_solve.cpp DEPS vx_features)
find_path(VX_SLVS3D_INCLUDE slvs.h)
find_library(VX_SLVS3D_LIBRARY slvs)
if(VX_SLVS3D_INCLUDE AND VX_SLVS3D_LIBRARY)
  target_include_directories(sketch3d_solve SYSTEM PRIVATE ${VX_SLVS3D_INCLUDE})
  target_link_libraries(sketch3d_solve PRIVATE ${VX_SLVS3D_LIBRARY})
  target_compile_definitions(sketch3d_solve PRIVATE VX_HAVE_SLVS=1)
else()
  message(STATUS "sketch3d_solve: libslvs not found, comparison case left out")
endif()
