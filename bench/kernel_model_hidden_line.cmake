# Modelling unit: hidden-line projection of a part of about 500 faces, exact and on a mesh, against the
# plain kernel removal of the same shape.
vx_bench(NAME vx_kernel_model_hidden_line_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/kernel_model_hidden_line.cpp"
         DEPS vx_kernel_model vx_occt)
