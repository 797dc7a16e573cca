# Parameter expressions: parsing and evaluation of parameter tables.
vx_bench(NAME vx_expr_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/expr_bench.cpp" DEPS vx_expr)
