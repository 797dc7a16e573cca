# Record engine: parse-and-read and writing of a generated 20 MB document against nlohmann's parse and dump.
vx_bench(NAME vx_record_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/record_bench.cpp" DEPS vx_record)
