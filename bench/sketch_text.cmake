# Sketch text and offset benchmarks: laying out a text as the sketch redraws it (straight and along a
# circle), and offsetting a closed chain of lines and arcs.
vx_bench(NAME sketch_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/sketch_text.cpp DEPS vx_sketch)
