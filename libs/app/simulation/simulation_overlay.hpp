#pragma once
// What the simulation view paints over itself, as shapes in screen points (y down) that the window's
// adapter paints: the title of the view band, the colour legend of the shown result and the progress
// banner of a running job. Built from the application state each frame. UI thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/simulation/simulation_state.hpp"

namespace vx::app {

struct AppState;

struct OverlayRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const OverlayRect&) const = default;
};

// The colour roles of the painter's palette.
enum class OverlayInk : std::uint8_t { Band, Accent, Raised, Text, SecondaryText, Warning };
enum class OverlayAnchor : std::uint8_t { TopLeft, LeftMiddle, BottomCentre, Centre };

struct OverlayFill {
  OverlayRect rect;
  std::array<std::uint8_t, 3> colour{};  // used when `ink` is Band
  OverlayInk ink = OverlayInk::Band;
  float radius = 0.0f;
  bool operator==(const OverlayFill&) const = default;
};

struct OverlayText {
  std::string text;
  float x = 0, y = 0;
  OverlayAnchor anchor = OverlayAnchor::TopLeft;
  float size = 12.0f;  // "Geist-Medium" at this many pixels
  OverlayInk ink = OverlayInk::Text;
  bool operator==(const OverlayText&) const = default;
};

using Rgba = std::array<std::uint8_t, 4>;

// A closed polygon (or, with `radius`, the circle about its one point), filled and outlined; an open
// polyline when `closed` is false.
struct OverlayPolygon {
  std::vector<std::array<float, 2>> points;
  Rgba fill{};
  Rgba outline{};
  float width = 1.5f;  // of the outline; 0 draws none
  float radius = 0.0f;
  bool closed = true;
  bool operator==(const OverlayPolygon&) const = default;
};

struct OverlayShapes {
  std::vector<OverlayFill> fills;
  std::vector<OverlayText> texts;
  std::vector<OverlayPolygon> polygons;
  std::vector<Rgba> text_colours;  // per text of `polygons`' markers ("h"), empty otherwise
};

// The colours of the markers: the selected condition's, and the palette's accent, error, success and
// warning.
inline constexpr Rgba kConditionHighlight{240, 140, 32, 255};
struct MarkerPalette {
  Rgba accent{30, 58, 138, 255};
  Rgba error{200, 50, 42, 255};
  Rgba success{19, 122, 78, 255};
  Rgba warning{201, 138, 0, 255};
};
// Every channel times p / 100, to the nearest byte.
Rgba colour_at(Rgba colour, double percent);

// "Part · Results", "Part · Outdated results (the design or the study changed)", "Assembly · Outdated
// mesh (the design changed)", ...
std::string simulation_title(AppState& app);

// The legend at the view's top left: its title, twelve swatches from the bottom up (the safety factor
// reversed, so that low factors are red) and the thirteen band boundaries; nothing unless results are
// shown and the shown skin has a colour range.
OverlayShapes result_legend(AppState& app, const OverlayRect& view);
// Under the legend of results kept out of date: "Resultats perimes" / "Outdated results", in the
// warning colour; none while they are current or no legend shows.
std::optional<OverlayText> stale_results_caption(AppState& app, const OverlayRect& view);

// A marker on every face of a condition of the study whose centre lies in front of the camera and
// inside the view: kept faces, local sizes, contacts, supports, loads, in that order; the selected
// condition in the highlight colour. `camera` is the shown view's.
OverlayShapes condition_markers(AppState& app, const render::OrbitCamera& camera, const OverlayRect& view,
                                const MarkerPalette& palette = {});

// The banner of the first running job of meshing, solve and optimisation: its text and the fraction done.
struct JobBanner {
  std::string text;
  float fraction = 0.0f;
};
std::optional<JobBanner> job_banner(const AppState& app);
// The banner's track, fill and text at the bottom of the view.
OverlayShapes banner_shapes(const JobBanner& banner, const OverlayRect& view);

}  // namespace vx::app
