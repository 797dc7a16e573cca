# The file dialog on a folder of 100,000 files: listing and sorting it against a bare readdir, fstatat and
# std::sort of the same folder (target 2× or less); a re-sort by size against that bare pass (0.2× or
# less); a frame of the details view in mid-list and a Large icons frame over 2,000 pictures, each against a
# bare ImGui frame of the same items (its census, census.hpp), 1.5× or less.
vx_bench(NAME vx_file_dialog_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/file_dialog_bench.cpp"
         DEPS vx_file_dialog vx_file_dialog_view vx_pennox_widgets vx_pennox_theme vx_pennox_core)
