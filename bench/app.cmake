# The rebuild of a 200-feature part after an edit of its last feature, beside the same evaluation,
# meshing and measurement called in turn, in the same run.
vx_bench(NAME vx_app_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/app_bench.cpp"
         DEPS vx_app vx_features vx_tessellate vx_kernel_adapter vx_kernel_bridge)
