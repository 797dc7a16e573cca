// vextrel: the window program. One optional argument, a document to open.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "gui/frame/window.hpp"
#include "jobs/stop_signal.hpp"
#include "pennox/posix/thread_policy.hpp"

namespace {

// A stop signal asks the window to close in order, which waits for every job; a kernel call that never
// returns would keep the program alive for ever. Past this grace it ends anyway: the next start then
// reports an unexpected stop and leaves out a document whose opening never finished.
constexpr std::chrono::seconds kStopGrace{20};

void end_after_stop_grace() {
  std::thread([] {
    while (!vx::jobs::stop_signal_received()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(kStopGrace);
    ::_exit(128 + 15);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  vx::posix::set_thread_policy();
  end_after_stop_grace();
  return vx::gui::gui_main(argc, argv);
}
