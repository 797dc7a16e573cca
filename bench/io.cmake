# Drawing files: writing a sheet of 100,000 plot items as DXF, PDF and SVG beside a plain buffered
# write of the same bytes, and reading the DXF back.
vx_bench(NAME vx_io_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/io_bench.cpp" DEPS vx_io)
# Model files: a binary glTF of one million triangles through our writer beside OCCT's RWGltf_CafWriter.
vx_bench(NAME vx_io_model_files_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/io_model_files_bench.cpp"
         DEPS vx_io vx_occt)
