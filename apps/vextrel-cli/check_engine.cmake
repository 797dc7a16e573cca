# Fails when vextrel-cli's engine would load OCCT itself: every call to it must go through the kernel module.
execute_process(COMMAND "${READELF}" -d "${ENGINE}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} -d ${ENGINE} failed")
endif()
string(REGEX MATCHALL "\\[libTK[^]]*\\]" occt "${dynamic}")
if(occt)
  message(FATAL_ERROR "${ENGINE} needs OCCT directly: ${occt}")
endif()
