# Finds every third-party library once, with the Debian package to install when one is missing.
# scripts/install-deps.sh installs them all.
include(FindPkgConfig)

function(vx_missing what package)
  message(FATAL_ERROR "Vextrel needs ${what}: install the Debian package '${package}' "
                      "(or run scripts/install-deps.sh)")
endfunction()

macro(vx_find_config name package)
  find_package(${name} CONFIG QUIET ${ARGN})
  if(NOT ${name}_FOUND)
    vx_missing(${name} ${package})
  endif()
endmacro()

# Debian's OpenSubdiv package config names a static library it does not ship, so the shared CPU library
# and the headers are found directly, as the target vx_osd.
macro(vx_find_opensubdiv)
  if(NOT TARGET vx_osd)
    find_library(VX_OSD_CPU osdCPU)
    find_path(VX_OSD_INCLUDE opensubdiv/far/topologyRefiner.h)
    if(NOT VX_OSD_CPU OR NOT VX_OSD_INCLUDE)
      vx_missing(OpenSubdiv libosd-dev)
    else()
      add_library(vx_osd INTERFACE)
      target_include_directories(vx_osd SYSTEM INTERFACE "${VX_OSD_INCLUDE}")
      target_link_libraries(vx_osd INTERFACE "${VX_OSD_CPU}")
    endif()
  endif()
endmacro()

macro(vx_find_pkgconfig var module package)
  pkg_check_modules(${var} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${var}_FOUND)
    vx_missing(${module} ${package})
  endif()
endmacro()

find_package(Threads REQUIRED)
vx_find_config(fmt libfmt-dev)
vx_find_config(nlohmann_json nlohmann-json3-dev)
vx_find_config(Eigen3 libeigen3-dev)
vx_find_config(TBB libtbb-dev)
vx_find_config(OpenCASCADE libocct-data-exchange-dev)
vx_find_config(pugixml libpugixml-dev)
vx_find_config(glfw3 libglfw3-dev)

find_package(ICU QUIET COMPONENTS uc i18n data)
if(NOT ICU_FOUND)
  vx_missing(ICU libicu-dev)
endif()
find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND)
  vx_missing(zlib zlib1g-dev)
endif()
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  vx_missing(libpng libpng-dev)
endif()
find_package(JPEG QUIET)
if(NOT JPEG_FOUND)
  vx_missing(libjpeg libjpeg-dev)
endif()
find_package(GIF QUIET)
if(NOT GIF_FOUND)
  vx_missing(giflib libgif-dev)
endif()
find_package(Freetype QUIET)
if(NOT Freetype_FOUND)
  vx_missing(FreeType libfreetype-dev)
endif()
find_package(OpenSSL QUIET COMPONENTS Crypto)
if(NOT OpenSSL_FOUND)
  vx_missing(OpenSSL libssl-dev)
endif()
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL QUIET COMPONENTS OpenGL EGL)
if(NOT OpenGL_FOUND)
  vx_missing(OpenGL/EGL "libgl-dev libegl-dev")
endif()

# The sketch text font carried in the program: Geist, committed in assets/fonts by scripts/fetch-assets.sh.
get_filename_component(vx_assets "${CMAKE_CURRENT_LIST_DIR}/../assets" ABSOLUTE)
set(VX_TEXT_FONT_REGULAR "${vx_assets}/fonts/Geist-Regular.ttf")
set(VX_TEXT_FONT_SEMIBOLD "${vx_assets}/fonts/Geist-SemiBold.ttf")
# The font tests stand system fonts of other families in for the Windows ones: DejaVu's serif, sans and
# mono files are real fonts that differ from the embedded pair, so a wrong pick shows.
find_path(VX_TEXT_FONT_DIR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT VX_TEXT_FONT_DIR OR NOT EXISTS "${VX_TEXT_FONT_DIR}/DejaVuSans-Bold.ttf")
  vx_missing("the DejaVu fonts" fonts-dejavu-core)
endif()

vx_find_pkgconfig(VX_HARFBUZZ harfbuzz libharfbuzz-dev)
# Exact rationals: the reference of the mesher's predicate tests.
vx_find_pkgconfig(VX_GMPXX gmpxx libgmp-dev)
vx_find_pkgconfig(VX_FONTCONFIG fontconfig libfontconfig-dev)
vx_find_pkgconfig(VX_WEBP libwebp libwebp-dev)
vx_find_pkgconfig(VX_HIDAPI hidapi-hidraw libhidapi-dev)
vx_find_pkgconfig(VX_IMGUI imgui libimgui-dev)
# stb_image alone, for pictures that libpng and libjpeg do not read (GIF, BMP), outside the GUI layer.
find_path(VX_STB_INCLUDE stb_image.h PATH_SUFFIXES stb)
find_library(VX_STB_LIBRARY stb)
if(NOT VX_STB_INCLUDE OR NOT VX_STB_LIBRARY)
  vx_missing(stb libstb-dev)
endif()
add_library(vx_stb INTERFACE)
target_include_directories(vx_stb SYSTEM INTERFACE "${VX_STB_INCLUDE}")
target_link_libraries(vx_stb INTERFACE "${VX_STB_LIBRARY}")
# SVG rasterising for the texture cache (icons and the window icon).
vx_find_pkgconfig(VX_RSVG librsvg-2.0 librsvg2-dev)
vx_find_pkgconfig(VX_OPENBLAS openblas libopenblas-dev)

# CHOLMOD ships neither a CMake nor a pkg-config file on Debian 12.
find_path(VX_CHOLMOD_INCLUDE cholmod.h PATH_SUFFIXES suitesparse)
find_library(VX_CHOLMOD_LIBRARY cholmod)
if(NOT VX_CHOLMOD_INCLUDE OR NOT VX_CHOLMOD_LIBRARY)
  vx_missing(CHOLMOD libsuitesparse-dev)
endif()
add_library(vx_cholmod INTERFACE)
target_include_directories(vx_cholmod SYSTEM INTERFACE "${VX_CHOLMOD_INCLUDE}")
# libgomp: the solver keeps CHOLMOD's OpenMP loops on the calling thread (omp_set_max_active_levels).
target_link_libraries(vx_cholmod INTERFACE "${VX_CHOLMOD_LIBRARY}" PkgConfig::VX_OPENBLAS gomp)

# OCCT: one interface target per kernel library group, headers as SYSTEM so their warnings stay theirs.
add_library(vx_occt INTERFACE)
target_include_directories(vx_occt SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
# Debian builds OCCT with signal conversion; OCC_CATCH_SIGNALS in our code must match it.
target_compile_definitions(vx_occt INTERFACE OCC_CONVERT_SIGNALS)
target_link_libraries(vx_occt INTERFACE
  TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim TKBO TKShHealing TKBool
  TKHLR TKFillet TKOffset TKFeat TKMesh TKXSBase TKSTEPBase TKSTEPAttr TKSTEP209 TKSTEP TKIGES
  TKCDF TKLCAF TKCAF TKXCAF TKXDEIGES TKXDESTEP TKSTL TKRWMesh TKService TKV3d TKVCAF)

if(VX_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    vx_missing(GoogleTest "libgtest-dev libgmock-dev")
  endif()
  include(GoogleTest)
  # The drawing writers' tests open their files with real readers.
  foreach(tool qpdf:qpdf pdftotext:poppler-utils pdftoppm:poppler-utils pdfinfo:poppler-utils
               rsvg-convert:librsvg2-bin)
    string(REPLACE ":" ";" tool_package "${tool}")
    list(GET tool_package 0 tool_name)
    list(GET tool_package 1 tool_deb)
    find_program(VX_TOOL_${tool_name} ${tool_name})
    if(NOT VX_TOOL_${tool_name})
      vx_missing(${tool_name} ${tool_deb})
    endif()
  endforeach()
  # The subdivision tests compare limit positions with OpenSubdiv's.
  vx_find_opensubdiv()
  # The topology optimisation's MMA step is checked against NLopt's.
  vx_find_pkgconfig(VX_NLOPT nlopt libnlopt-dev)
  if(NOT EXISTS /usr/lib/python3/dist-packages/ezdxf)
    vx_missing("ezdxf for /usr/bin/python3" python3-ezdxf)
  endif()
  if(NOT EXISTS /usr/lib/python3/dist-packages/meshio)
    vx_missing("meshio for /usr/bin/python3" python3-meshio)
  endif()
endif()
if(VX_BUILD_BENCH)
  vx_find_config(benchmark libbenchmark-dev)
  vx_find_config(embree libembree-dev 3)
  vx_find_opensubdiv()
endif()
