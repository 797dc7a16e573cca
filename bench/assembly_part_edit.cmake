# The window's frames while a part that a 10,000-component assembly places is edited from outside: from
# the call until the assembly shows the edited part, the frames drawn, the longest, and the interface
# thread's share of the update.
vx_bench(NAME vx_assembly_part_edit_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/assembly_part_edit_bench.cpp"
         DEPS vx_gui_frame vx_tools vx_app vx_features vx_pennox_theme vx_pennox_core)
