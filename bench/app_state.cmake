# 10,000 edits and their undos on a 500-feature part through the application core, beside the document
# model's journal alone, in the same run.
vx_bench(NAME vx_app_state_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/app_state_bench.cpp" DEPS vx_app vx_features)
