# Modifying features: about 200 edges filleted in three groups on a part of about 1,000 faces, and a
# 10 x 10 linear pattern of a drilled block fused (copies apart and touching), beside the same kernel
# adapter calls, raw OCCT making the feature's kernel calls, and bare OCCT, in the same run.
vx_bench(NAME vx_features_modify_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/features_modify_bench.cpp"
         DEPS vx_features vx_kernel_model vx_sketch vx_occt fmt::fmt)
