# Kernel model: display meshing of a part of about 1,000 faces, our unit against the plain kernel mesher.
vx_bench(NAME vx_kernel_model_mesh_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/kernel_model_mesh_bench.cpp"
         DEPS vx_kernel_model vx_occt)
