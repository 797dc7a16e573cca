# The viewport on OpenGL: a Shaded 1280 x 800 frame of a million-triangle mesh beside a bare GL draw of
# the same buffers and lighting, and render_to_image at 1024 x 768 beside a bare upload, draw and
# glReadPixels (ratios: at most 1.15 and 1.25), on a headless EGL context (Mesa's llvmpipe where there is
# no other).
vx_bench(NAME vx_render_gl_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/render_gl_bench.cpp"
         DEPS vx_render_gl vx_render vx_egl OpenGL::OpenGL)
