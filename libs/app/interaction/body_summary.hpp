#pragma once
// What the inspect pane's body rows read and write: the boxes of the evaluated bodies (kept until the
// next rebuild), their title and size texts, and the part's colour written as one step.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/part_records.hpp"

namespace vx::app {

struct AppState;
struct PartBodyRows;

struct BodyBox {
  std::array<double, 3> min{};
  std::array<double, 3> max{};
  bool operator==(const BodyBox&) const = default;
};
struct BodyBoxes {
  std::vector<std::optional<BodyBox>> boxes;  // by body, in evaluation order
};

// One box per body of the final snapshot, around the sample points of every edge that borders one of its
// faces (an edge between two bodies counts for both); none for a body without such a point. Measured
// once per snapshot; empty without one.
std::shared_ptr<const BodyBoxes> body_boxes(const AppState& app);

// The selected body's row name; otherwise "Corps" / "Bodies" and the row count in parentheses.
std::string inspected_body_title(const PartBodyRows* rows, const std::optional<doc::BodyId>& selected);
// "6 faces · 20,0 x 10,0 x 5,0": the face count and the box's sizes (0 without a box), one decimal each.
std::string body_size_text(std::size_t faces, const std::optional<BodyBox>& box);

struct InspectedBodyRow {
  std::string name;
  std::string size;  // as body_size_text writes it
  bool operator==(const InspectedBodyRow&) const = default;
};
struct InspectedBodies {
  std::string title;                  // as inspected_body_title writes it
  std::size_t count = 0;              // the active part's body rows
  std::vector<InspectedBodyRow> rows; // every body, or the selected one only (none when it is gone)
};
// What the pane shows of the active part's bodies, read from the body rows kept for the part and the
// boxes kept for the snapshot, so that a frame lists nothing again.
InspectedBodies inspected_bodies(const AppState& app);

// The colour the part shows when it has none of its own.
inline constexpr doc::Color kDefaultPartColor{0.72f, 0.75f, 0.80f};

// The active part's colour (none: the default) written as one step, "Couleur" / "Color", merged into the
// previous one when asked; a rebuild follows. A failure goes to the status line and changes nothing.
void write_part_color(AppState& app, const std::optional<doc::Color>& color, bool merge);

}  // namespace vx::app
