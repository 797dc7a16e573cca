# Control server: a ping-sized tool call over TCP (line, queue, drain, reply) and over MCP HTTP, each
# beside a bare loopback echo of the same bytes in the same run.
vx_bench(NAME vx_control_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/control_bench.cpp" DEPS vx_control)
