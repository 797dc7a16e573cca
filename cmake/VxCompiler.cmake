# Language level, warnings, ccache and sanitizers shared by every target of ours.
set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(VX_CCACHE ccache)
if(VX_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${VX_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${VX_CCACHE}")
endif()

# Our own code only; third-party headers come in as SYSTEM includes. CI makes them errors (.ci/run): g++ 12
# is pinned by Debian, so the set of warnings stays put.
option(VX_WERROR "Treat warnings in our own code as errors" OFF)
set(VX_WARNINGS -Wall -Wextra -Wpedantic)
if(VX_WERROR)
  list(APPEND VX_WARNINGS -Werror)
  # g++ 12 at -O3 warns of overlapping copies inside std::string it inlines (GCC bug 105329): still
  # shown, never fatal, so that optimised builds for the benchmarks keep -Werror for the rest.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND VX_WARNINGS -Wno-error=restrict)
  endif()
endif()
# g++ 12's false positives inside the libstdc++ code it inlines at -O3, off in Release builds only, so that
# VX_WERROR=ON builds them; the test build's command lines, and so its compiler cache, stay as they are.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # Overlapping copies in std::string's insert and replace behind `"text" + std::move(s)`, which never
  # overlap there (GCC bug 105329): about a hundred lines of every build.
  list(APPEND VX_WARNINGS $<$<CONFIG:Release>:-Wno-restrict>)
  # Writes past the end of storage that std::vector has just sized for them.
  list(APPEND VX_WARNINGS $<$<CONFIG:Release>:-Wno-stringop-overflow>)
  # A comparison bound of 2^63 in the std::string operator+ it inlines, which never reads that far.
  list(APPEND VX_WARNINGS $<$<CONFIG:Release>:-Wno-stringop-overread>)
endif()

# Archives only name their objects and programs keep their debug sections compressed: a sanitizer build
# folder shrinks by about a third, which counts when several checkouts build side by side.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
add_link_options(LINKER:--compress-debug-sections=zlib)
# Relative relocations packed (DT_RELR, glibc 2.36): a sanitized test program carried about 200 MB of them,
# and the sixty such programs of a test build filled a CI machine's disk.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" VX_PACKED_RELOCS)
if(VX_PACKED_RELOCS)
  add_link_options(LINKER:-z,pack-relative-relocs)
endif()

if(VX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
