# Work queues: fifty components meshed, and measured, through parallel_queue beside oneTBB's parallel_for
# on the same work in the same run.
vx_bench(NAME vx_jobs_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/jobs_bench.cpp"
         DEPS vx_jobs vx_tessellate vx_kernel_adapter vx_kernel_bridge TBB::tbb)
