# get_part, list_features and geometry dispatched on a 200-feature part, beside the same record and
# topology export called directly, in the same run.
vx_bench(NAME vx_tools_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/tools_bench.cpp" DEPS vx_tools vx_features)
