# Feature evaluation: a 200-feature part rebuilt whole and after an edit of its last feature, one body and
# several, beside the same prisms and booleans made directly with the kernel, in the same run.
vx_bench(NAME vx_features_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/features_bench.cpp"
         DEPS vx_features vx_sketch vx_occt)
