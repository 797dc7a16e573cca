#pragma once
// What the view cube and the View band ask of a 3D view, one command per frame, and how a command moves
// the view's camera. The standard view angles are shared by the 2D and 3D sketch cameras.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "render/viewport.hpp"

namespace vx::app {

enum class StandardView : std::uint8_t { Isometric, Top, Front, Right, Bottom, Back, Left, IsometricAlt };

struct StandardViewAngles {
  float yaw = 0.0f;
  float pitch = 0.0f;
};

// Yaw and pitch in radians (roll is always 0).
StandardViewAngles standard_view_angles(StandardView view);
// "Isometrique" / "Isometric", "Dessus" / "Top", ... in the interface language.
std::string_view standard_view_label(StandardView view);

namespace view_command {
struct SetView {
  StandardView view = StandardView::Isometric;
  std::string_view label;  // already in the interface language
  bool operator==(const SetView&) const = default;
};
struct Orbit {
  float dx = 0.0f, dy = 0.0f;  // pointer motion, points
  bool operator==(const Orbit&) const = default;
};
struct Home {
  bool operator==(const Home&) const = default;
};
struct Fit {
  bool operator==(const Fit&) const = default;
};
struct ToggleMeasure {
  bool operator==(const ToggleMeasure&) const = default;
};
struct SectionView {
  bool operator==(const SectionView&) const = default;
};
struct SetOrthographic {
  bool orthographic = false;
  bool operator==(const SetOrthographic&) const = default;
};
// Object classes: 0 sketches, 1 3D sketches, 2 axes, 3 points, 4 planes, 5 coordinate systems, 6 the
// three base planes.
struct ToggleVisibility {
  std::uint8_t object = 0;
  bool operator==(const ToggleVisibility&) const = default;
};
}  // namespace view_command

using ViewCommand = std::variant<view_command::SetView, view_command::Orbit, view_command::Home, view_command::Fit,
                                 view_command::ToggleMeasure, view_command::SectionView, view_command::SetOrthographic,
                                 view_command::ToggleVisibility>;

// Moves the camera; the label of the new view when the command names one. The measure, section and
// visibility commands are the view owner's to handle and change nothing here.
std::optional<std::string_view> apply_view_command(render::Viewport& viewport, const ViewCommand& command);
// The same on a camera of its own, Home and Fit framing `fit_to` (nothing when it is empty).
std::optional<std::string_view> apply_view_command(render::Camera& camera, std::span<const std::array<float, 3>> fit_to,
                                                   const ViewCommand& command);

}  // namespace vx::app
