#pragma once
// What the Render workspace's panels keep between frames: what the appearance section edits, the open
// windows, the in-canvas render with its last image, the capture waiting for its file, and the outside
// material catalogue with the package download running. Boxed in `AppState`, so only the render
// workspace's files see it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/render/viewport_render.hpp"
#include "jobs/channel.hpp"
#include "jobs/progress.hpp"
#include "materials/catalogue.hpp"
#include "materials/library_jobs.hpp"

namespace vx::app {

enum class AppearanceScope : std::uint8_t { Part = 0, Bodies = 1, Faces = 2 };

// The last image of the in-canvas render, kept with the key of the render that drew it.
struct CanvasImage {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;  // RGBA, top row first
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t passes = 0;
  double seconds = 0.0;  // since its render started
  std::string description;
  std::uint64_t key = 0;
  // Raised for every new image; the window replaces its texture's pixels when only this changed.
  std::uint64_t serial = 0;
};

struct CanvasJob {
  jobs::Receiver<ViewportFrame> frames;
  jobs::CancelFlag stop;
  double started = 0.0;  // on the UI clock, seconds
  std::uint64_t key = 0;
  // The key names the scene's mesh by its address: held while the job is kept, so that another mesh
  // taking that address after the render ended is not taken for it.
  raytrace::SharedSceneMesh mesh;
};

struct CanvasRender {
  std::optional<CanvasJob> job;
  std::optional<std::pair<std::uint64_t, double>> pending;  // the key waiting, the time it was first seen
  std::optional<CanvasImage> image;
  std::uint64_t serial = 0;
};

// The capture waiting for the save dialog's answer.
struct PendingCapture {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t passes = 0;
};

namespace catalogue_state {
struct Idle {};
struct Loading {
  jobs::Receiver<materials::QueryOutcome> job;
};
struct Loaded {
  std::vector<materials::MaterialOffer> offers;
};
struct Failed {
  std::string text;
};
}  // namespace catalogue_state
using CatalogueState = std::variant<catalogue_state::Idle, catalogue_state::Loading, catalogue_state::Loaded,
                                    catalogue_state::Failed>;

struct RunningDownload {
  jobs::Receiver<materials::DownloadOutcome> job;
  std::string title;
};

struct MaterialDownloads {
  bool open = false;
  CatalogueState catalogue;
  std::string offer_search;
  std::optional<RunningDownload> download;
  std::optional<std::string> message;
  bool failed = false;
  // The request runner and the catalogue's address; tests point them at their stand-ins.
  materials::WebClient client;
  std::string base = materials::DEFAULT_CATALOGUE_BASE;
};

struct RenderPanelState {
  AppearanceScope scope = AppearanceScope::Part;
  std::optional<std::size_t> appearance_part;  // the part edited in the assembly
  bool library_open = false;                    // the Appearances window
  std::string library_search;
  bool in_canvas = false;  // the in-canvas render is on
  bool dialog_open = false;  // the render dialog
  float view_ratio = 0.0f;   // width / height of the render view last drawn; 0 before
  bool lit_faces = false;    // the render view set the part view's highlighted faces
  std::optional<PendingCapture> capture;
  CanvasRender canvas;
  MaterialDownloads downloads;
};

}  // namespace vx::app
