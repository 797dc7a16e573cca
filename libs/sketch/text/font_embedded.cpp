// The sketch text font carried in the program, regular and semi-bold, taken in whole from the font
// files named at configure time (see libs/sketch/CMakeLists.txt).
#ifndef VX_SKETCH_FONT_REGULAR
#error "VX_SKETCH_FONT_REGULAR must name the regular font file"
#endif

#define VX_EMBED(symbol, file)                                  \
  __asm__(".section .rodata\n"                                  \
          ".global " #symbol "\n"                               \
          ".global " #symbol "_end\n"                           \
          ".balign 16\n" #symbol ":\n"                          \
          ".incbin \"" file "\"\n" #symbol "_end:\n"            \
          ".byte 0\n"                                           \
          ".previous\n");

VX_EMBED(vx_sketch_font_regular, VX_SKETCH_FONT_REGULAR)
VX_EMBED(vx_sketch_font_semibold, VX_SKETCH_FONT_SEMIBOLD)
