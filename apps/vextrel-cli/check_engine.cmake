# Fails when vextrel-cli's engine would load OCCT or CHOLMOD itself: every call to them must go through the
# kernel module.
execute_process(COMMAND "${READELF}" -d "${ENGINE}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} -d ${ENGINE} failed")
endif()
string(REGEX MATCHALL "\\[lib(TK|cholmod|openblas)[^]]*\\]" kernels "${dynamic}")
if(kernels)
  message(FATAL_ERROR "${ENGINE} needs a kernel library directly: ${kernels}")
endif()
