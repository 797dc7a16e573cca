#pragma once
// The appearance swatch: a square that senses clicks like a button and paints an appearance as a disc in
// the manner of its finish, with a ring that tells selected, hovered or plain.
#include <string_view>

#include "doc-model/records/appearance_records.hpp"
#include "pennox/core/shapes.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::render_ui {

struct SwatchColours {
  pennox::Color accent, secondary, border, background;
};
// The palette's colours for the swatch.
SwatchColours swatch_colours();

enum class SwatchRing : std::uint8_t { Plain, Hovered, Selected };

// The shapes of a swatch in `square`: colours premultiplied; discs and circles are rounded squares.
pennox::ShapeList swatch_shapes(pennox::Rect square, const doc::Appearance& appearance, SwatchRing ring,
                                const SwatchColours& colours);

// A swatch of `side` points, registered as a "swatch" under the appearance's name.
pennox::Response appearance_swatch(pennox::Ui& ui, const doc::Appearance& appearance, float side, bool selected,
                                   pennox::Id id = 0);

}  // namespace vx::gui::render_ui
