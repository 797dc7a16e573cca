# One frame of a Form gizmo drag (the drag and the display rebuild) on a 5,000-quad torus, beside the
# subdivision of the same cage alone, in the same run.
vx_bench(NAME vx_form_drag_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/form_drag_bench.cpp" DEPS vx_app vx_freeform)
