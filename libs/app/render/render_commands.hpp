#pragma once
// The Render workspace's commands without a window: the ribbon's and the docks' render actions, the
// capture of the in-canvas image and its file, the save dialog of a render, the render dialog's presets,
// and the in-canvas render's control: its key, its size, the 0.15 s wait before a restart, the intake of
// its images and its stop (which never waits for the render's thread).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/base/payloads.hpp"
#include "app/choices/choice_list.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/records/appearance_records.hpp"

namespace vx::raytrace {
struct CollectedScene;
struct RenderCamera;
enum class ComputeDevice : std::uint8_t;
}  // namespace vx::raytrace

namespace vx::app {

struct CanvasRender;

// Live toggles the in-canvas render, Capture captures, Render, Appearances and Gallery toggle their
// windows, Scene asks for the side panel.
void render_command(AppState& app, RenderAction action);

// Switches the in-canvas render on or off; off stops its job at once and drops its image.
void set_in_canvas_render(AppState& app, bool on);
// Sets the job's stop flag and lets it go, drops the pending restart and the image.
void stop_canvas_render(CanvasRender& canvas);
// Stops the in-canvas render's thread and waits for it to end, so that a final render has the engines
// and the scene cache to itself. The last image stays; the frame starts the render again once no
// document job holds the slot.
void halt_canvas_render(CanvasRender& canvas);
// Outside the Render workspace the in-canvas render stops and its image goes, in the same frame.
void leave_render_workspace(AppState& app);
bool in_render_workspace(const AppState& app);

// Keeps the in-canvas image as the capture and asks for its file; without an image, "Lancez d'abord le
// rendu dans la vue" / "Start the in-canvas render first" (Warn).
void capture_canvas(AppState& app);
// The save dialog of a final render (capture false) or of the capture: "<document>.png".
void open_render_save_dialog(AppState& app, bool capture);
// Writes the capture as PNG beside the path, then puts it in place (an earlier file survives a failed
// write), adds it to the gallery and says "Ecrit : <path>" / "Written: <path>".
void save_capture(AppState& app, const std::filesystem::path& path);
// The gallery window's delete answer: that entry goes (and its picture with it once nothing shows it),
// the later ones move up; an index past the end does nothing.
void delete_gallery_shot(AppState& app, std::size_t index);
// The frame's file dialog answered: a final render's file starts the render, a capture's is written, a
// folder becomes the material library's. False, the dialog left alone, for the other purposes.
bool confirm_render_dialog(AppState& app, const std::filesystem::path& path);

// The render dialog's size entries: the view's proportions first (1920 wide, the height from the
// ratio, 16/9 when the ratio is not above 0, within 16 .. 4000), then the six presets.
struct SizeEntry {
  std::string label;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
std::vector<SizeEntry> render_size_entries(float view_ratio);
// The image size drop-down over those entries, closed on "width × height": the view's proportions never
// show selected, a preset does when both its sides are the size's.
using ImageSize = std::pair<std::uint32_t, std::uint32_t>;
ChoiceList<ImageSize> render_size_list(float view_ratio, ImageSize current);
// "Studio photo" / "Photo studio" ... "Contraste sombre" / "Dark contrast", the current one selected.
ChoiceList<doc::RenderEnvironment> render_environment_list(doc::RenderEnvironment current);
// (passes, label): 32 "Brouillon" / "Draft", 128 "Standard", 512 "Finale" / "Final".
std::vector<std::pair<std::uint32_t, std::string>> quality_presets();
// "800 × 600".
std::string size_text(std::uint32_t width, std::uint32_t height);

// ---- the in-canvas render's control

// SipHash-1-3 over the scene's key, the settings and camera, 255, the size and the device.
std::uint64_t render_key(std::uint64_t scene_key, const doc::RenderSettings& settings,
                         const raytrace::RenderCamera& camera, std::uint64_t width, std::uint64_t height,
                         raytrace::ComputeDevice device);
// At most one million pixels in the view's proportions; each side truncated, at least 1.
std::pair<std::uint64_t, std::uint64_t> canvas_render_size(float width, float height);

// One frame of the render view while the in-canvas render is on, at `now` on the UI clock (seconds):
// takes the newest image of the running job, then starts, keeps or stops the job for what the view
// shows. `repaint` is the delay the view asks for while a restart waits.
struct CanvasStep {
  bool scene = false;  // something to render
  std::uint64_t key = 0;
  std::optional<std::chrono::milliseconds> repaint;
};
CanvasStep canvas_render_frame(AppState& app, float view_width, float view_height, double now);
// Takes every image waiting from the job and keeps the last.
void canvas_intake(CanvasRender& canvas, double now);
// The restart rules for key `key`; `start` starts the job (false when it could not).
struct RestartAnswer {
  bool start = false;
  std::optional<std::chrono::milliseconds> repaint;
};
RestartAnswer canvas_restart(CanvasRender& canvas, std::uint64_t key, double now, bool file_job);

// The overlay's text: "Rendu · 12 passes · 800 × 600 · 3 s · CPU · 8 fils" once the current key's image
// is there, else "Rendu en preparation..." / "Preparing the render...".
std::string canvas_label(const CanvasRender& canvas, std::uint64_t key);

// The graphics card for the renders, looked for once on a thread of its own, started by the view's frame
// the first time it is drawn, so that neither the view nor the render panel waits for it. The thread
// answers nothing: a panel that shows the search looks again a little later.
void start_gpu_warmup();
bool gpu_search_pending();
// "Recherche du GPU..." / "Looking for a GPU..." while the search runs (or has not started), then
// "GPU : <adapter>" or "Aucun GPU compatible : calcul sur le processeur" / "No compatible GPU: rendering
// on the processor".
std::string gpu_status_text();

// The "Passes" and "Image" rows of the panel: the in-canvas image's passes and description.
std::optional<std::pair<std::uint32_t, std::string>> canvas_image_rows(const AppState& app);

}  // namespace vx::app
