# Document files: saving and opening a document of 2,000 features and 50 MB of blobs, against nlohmann's
# dump and parse of the same text.
vx_bench(NAME vx_persist_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/persist_bench.cpp" DEPS vx_persist vx_record)
