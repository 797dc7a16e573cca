// vextrel: the window program. One optional argument, a document to open.
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "file_thumbnail.hpp"
#include "gui/frame/window.hpp"
#include "jobs/stop_signal.hpp"
#include "pennox/file_dialog/picture.hpp"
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

// The file dialog's Large icons show a document's stored preview, read as the thumbnailer reads it.
std::optional<vx::file_dialog::Picture> document_picture(const std::string& path, int fit) {
  auto image = vx::thumbnail::read_file_thumbnail(path, static_cast<std::uint32_t>(fit > 0 ? fit : 1));
  if (!image) return std::nullopt;
  return vx::file_dialog::Picture{static_cast<int>(image->width), static_cast<int>(image->height), std::move(image->rgba)};
}

}  // namespace

int main(int argc, char** argv) {
  vx::posix::set_thread_policy();
  end_after_stop_grace();
  vx::file_dialog::register_embedded_picture(".vxtl", document_picture);
  return vx::gui::gui_main(argc, argv);
}
