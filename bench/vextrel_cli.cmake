# vextrel-cli's start cost (a headless ping beside `version`, which loads no engine, and both beside a bare
# program that prints a line) and a stdio MCP round trip beside the same message handled in process.
vx_bench(NAME vextrel_cli_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/vextrel_cli_bench.cpp"
         DEPS vextrel_cli_core vx_tools vx_app vx_control)
add_dependencies(vextrel_cli_bench vextrel-cli)
target_compile_definitions(vextrel_cli_bench PRIVATE VX_CLI_EXE="$<TARGET_FILE:vextrel-cli>")
add_executable(vx_bench_print_line "${CMAKE_CURRENT_LIST_DIR}/print_line.cpp")
add_dependencies(vextrel_cli_bench vx_bench_print_line)
target_compile_definitions(vextrel_cli_bench PRIVATE VX_PRINT_LINE_EXE="$<TARGET_FILE:vx_bench_print_line>")
