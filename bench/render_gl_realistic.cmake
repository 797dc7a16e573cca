# The Realistic view on OpenGL: a still low-quality frame at 1280 x 800 beside the same passes replayed
# without the plan, uploads or shadow maps (ratio at most 1.1), and the time of a 16-frame 512 x 384
# offscreen capture, on a headless EGL context (Mesa's llvmpipe where there is no other).
vx_bench(NAME vx_render_gl_realistic_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/render_gl_realistic_bench.cpp"
         DEPS vx_render_gl vx_render vx_egl OpenGL::OpenGL)
