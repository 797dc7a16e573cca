# Thumbnail extraction of a 512 × 512 preview to 256 px, beside libpng's own decode of the same PNG.
vx_bench(NAME vextrel_thumbnail_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/vextrel_thumbnail_bench.cpp"
         DEPS vextrel_thumbnail_core)
