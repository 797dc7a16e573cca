#pragma once
// The row under each render of the gallery: open the image, show its folder, or take it off the gallery
// (the file stays on disk).
#include <cstddef>
#include <optional>
#include <string>

namespace vx::app {
struct AppState;
}
namespace vx::pennox {
class Ui;
}

namespace vx::gui::interaction {

// `removal` is the gallery's slot for the entry to take off after the window is drawn.
void render_file_row(app::AppState& app, pennox::Ui& ui, const std::string& path, std::size_t index,
                     std::optional<std::size_t>& removal);

}  // namespace vx::gui::interaction
