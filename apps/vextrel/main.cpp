// vextrel: the window program. One optional argument, a document to open.
#include "gui/frame/window.hpp"
#include "pennox/posix/thread_policy.hpp"

int main(int argc, char** argv) {
  vx::posix::set_thread_policy();
  return vx::gui::gui_main(argc, argv);
}
