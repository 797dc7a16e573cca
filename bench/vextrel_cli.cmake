# vextrel-cli's start cost (a headless ping beside `version`, which builds no engine) and a stdio MCP round
# trip beside the same message handled in process.
vx_bench(NAME vextrel_cli_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/vextrel_cli_bench.cpp"
         DEPS vextrel_cli_core vx_tools vx_app vx_control)
add_dependencies(vextrel_cli_bench vextrel-cli)
target_compile_definitions(vextrel_cli_bench PRIVATE VX_CLI_EXE="$<TARGET_FILE:vextrel-cli>")
