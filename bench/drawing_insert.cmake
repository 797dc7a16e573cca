# A drawing of N chained line segments inserted into an empty sketch, the shared points found as the
# insert finds them; past the points one insert may add it is refused at once.
vx_bench(NAME vx_drawing_insert_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/drawing_insert_bench.cpp"
         DEPS vx_app vx_sketch)
