# Tessellation: fine sampling of 100,000 mixed curves, and display meshes of a part of about 1,000
# faces in triangles per second beside the plain kernel mesher in the same run.
vx_bench(NAME vx_tessellate_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/tessellate_bench.cpp"
         DEPS vx_tessellate vx_kernel_traits vx_kernel_bridge vx_kernel_model vx_occt)
