# The cost of crossing the bridge: a 10,000-segment profile encoded, extruded and its face origins
# decoded through the adapter, against the raw kernel calls doing the same work in the same run.
vx_bench(NAME kernel_bridge_bench SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/kernel_bridge.cpp"
         DEPS vx_kernel_adapter vx_kernel_bridge vx_kernel_model vx_occt)
