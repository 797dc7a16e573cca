// vextrel: the window program. One optional argument, a document to open.
#include "gui/frame/window.hpp"

int main(int argc, char** argv) { return vx::gui::gui_main(argc, argv); }
