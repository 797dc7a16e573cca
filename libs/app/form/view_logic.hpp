#pragma once
// What the Form view decides without drawing: a click or a double click turned into the selection, and
// the previews of Insert edge and of the sketch-based creation tools, rebuilt every frame.
#include <span>
#include <vector>

#include "app/state/form_state.hpp"

namespace vx::app {

// A click on an element (none: on empty space). A face picked under the Body filter takes its whole
// connected body. Additive: toggles the clicked elements off when all are selected, else adds the
// missing ones; otherwise they replace the selection.
void select_clicked(FormEditState& state, const std::optional<CageElement>& clicked, bool additive);
// A double click on an edge selects its loop.
void select_clicked_loop(FormEditState& state, const CageElement& clicked);

// The vertex elements of the selection, repeats counted.
std::size_t selected_vertex_count(std::span<const CageElement> selection);
// The edges whose two ends are both at least `before` (vertices a tool just made), as segments.
std::vector<FormSegment> inserted_edge_segments(std::span<const std::pair<std::uint32_t, std::uint32_t>> edges,
                                                std::span<const FormVec3> positions, std::size_t before);

// Insert edge pending with edges selected: the new edges the tool would make, on a copy of the cage.
void rebuild_insert_edge_preview(FormEditState& state);
// A sketch-based creation tool pending: the edges of the cage it would make.
void rebuild_creation_preview(FormEditState& state);

}  // namespace vx::app
