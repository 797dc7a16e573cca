#pragma once
// The construction geometry the part view paints over its image, in model coordinates: the shown base
// planes as squares that keep their size on screen, the construction planes by their display rectangles,
// the axes by their display segments, the points, the coordinate systems, and the path of a selected
// path-based construction; each with what lights it (selected in the tree, hovered in the view).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "doc-model/records/reference_records.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

using OverlayVec = std::array<double, 3>;

// A base plane's name ("Plan XY" / "XY plane", ...), its frame at the origin and whether it is the one
// chosen, for each plane of the list in its order.
struct BasePlaneEntry {
  std::string name;
  OverlayVec origin{}, x_direction{}, y_direction{};
  bool current = false;
  bool operator==(const BasePlaneEntry&) const = default;
};
std::vector<BasePlaneEntry> base_plane_entries(std::span<const doc::BasePlane> planes,
                                               std::optional<doc::BasePlane> current);

struct BasePlaneItem {
  std::string name;  // "Plan XY" / "XY plane", ...
  doc::BasePlane plane{};
  OverlayVec origin{}, x{}, y{};
  double half = 0.0;                  // half side of its square, 55 points on screen at the origin
  std::array<OverlayVec, 4> corners{};  // (−, −), (+, −), (+, +), (−, +)
};
// `planes` in their order XY, XZ, YZ, without the hidden ones; `view_height` 0 or less counts as 800.
std::vector<BasePlaneItem> visible_base_planes(std::span<const doc::BasePlane> planes,
                                               std::span<const doc::BasePlane> hidden, const render::OrbitCamera& camera,
                                               float view_height);

enum class OverlayTone : std::uint8_t { Plain = 0, Selected = 1, Hovered = 2 };

struct OverlayPlane {
  std::string name;
  std::optional<doc::FeatureId> feature;  // none for a base plane
  std::array<OverlayVec, 4> corners{};     // (−, −), (+, −), (+, +), (−, +)
  bool highlighted = false;
  bool operator==(const OverlayPlane&) const = default;
};
struct OverlayAxis {
  std::string name;
  doc::FeatureId feature{};
  OverlayVec start{}, end{};
  OverlayTone tone = OverlayTone::Plain;
  bool operator==(const OverlayAxis&) const = default;
};
struct OverlayPoint {
  std::string name;
  doc::FeatureId feature{};
  OverlayVec at{};
  OverlayTone tone = OverlayTone::Plain;
  bool operator==(const OverlayPoint&) const = default;
};
struct OverlayFrame {
  std::string name;
  doc::FeatureId feature{};
  OverlayVec origin{}, x{}, y{}, z{};
  OverlayTone tone = OverlayTone::Plain;
  bool operator==(const OverlayFrame&) const = default;
};
struct ConstructionScene {
  std::vector<OverlayPlane> planes;  // the shown base planes first, then construction planes in history order
  std::vector<OverlayAxis> axes;
  std::vector<OverlayPoint> points;
  std::vector<OverlayFrame> frames;
  std::vector<std::vector<OverlayVec>> path;  // the selected path construction's curves
  bool operator==(const ConstructionScene&) const = default;
};

// What the part view shows of the active part: shown, unsuppressed constructions before the roll-back
// marker with evaluated geometry. `selected_base` is the base plane chosen in the tree.
ConstructionScene construction_scene(const AppState& app, float view_height, std::optional<doc::BasePlane> selected_base);

}  // namespace vx::app
