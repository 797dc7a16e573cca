# The window program at rest under Xvfb: frames drawn and CPU time spent in 10 s once its last deadline has
# passed (targets: no frame, at most 50 ms), beside a bare GLFW window asleep in glfwWaitEvents.
find_package(X11)
if(X11_FOUND AND TARGET vextrel)
  add_executable(vx_bare_glfw_idle "${CMAKE_CURRENT_LIST_DIR}/bare_glfw_idle.cpp")
  target_link_libraries(vx_bare_glfw_idle PRIVATE glfw)
  vx_bench(NAME vextrel_idle_bench
           SOURCES "${CMAKE_CURRENT_LIST_DIR}/vextrel_idle_bench.cpp"
           DEPS vx_control vx_testing X11::X11)
  add_dependencies(vextrel_idle_bench vextrel vx_bare_glfw_idle)
  target_compile_definitions(vextrel_idle_bench PRIVATE VX_VEXTREL_EXE="$<TARGET_FILE:vextrel>"
                                                        VX_BARE_EXE="$<TARGET_FILE:vx_bare_glfw_idle>")
endif()
