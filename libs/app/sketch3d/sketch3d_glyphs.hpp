#pragma once
// How each relation and dimension of the working 3D sketch shows in the view: its label's text and its
// glyph (where the label goes, plus the dimension line of a distance-like dimension), and the screen
// anchors of the labels that the pick hits.
#include <optional>
#include <string>
#include <string_view>

#include "app/sketch3d/sketch3d_state.hpp"

namespace vx::app {

// A dimension's value (2 decimals, 1 with "°" for an angle, "R " or "Ø " before a radius or diameter),
// "⊥", "∥" or an axis letter; empty for the other relations. A reference dimension shows what it
// measures now in parentheses, "(?)" when that cannot be measured.
std::string relation_label_text(const Sketch3dEditState& s, std::size_t relation);

struct RelationGlyph {
  bool dimension_line = false;
  doc::Vec3 start{};
  doc::Vec3 end{};
  doc::Vec3 label{};  // the anchor moved by the relation's shift
};
// None when an element it names is out of range or not of the kind it needs.
std::optional<RelationGlyph> relation_glyph(const Sketch3dEditState& s, std::size_t relation);

// The constraint glyph key of a geometric relation ("coi", "perp", ...; its icons are "g/" key "-a" and
// "-b"); empty for the dimensions.
std::string_view relation_icon_key(const doc::Constraint3d& constraint);

}  // namespace vx::app
