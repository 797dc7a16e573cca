# Opening a document of stored solids (the file read and every solid's B-rep read back) against reading
# the same solids from a STEP file through the exchange reader, in alternated pairs with peak memory.
vx_bench(NAME vx_persist_bodies_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/persist_bodies_bench.cpp"
         DEPS vx_persist vx_kernel_adapter vx_kernel_exchange vx_kernel_bridge vx_kernel_model vx_occt)
