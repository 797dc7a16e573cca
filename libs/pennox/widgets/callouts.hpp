#pragma once
// Texts in the colours of a status kind: the callout (a framed box beside the controls it concerns) and
// the status chip (a rounded pill with an optional icon); and the list pieces: the sort header, the
// monospace value cell, the slim bar and the empty state. None keeps anything between frames.
#include <optional>
#include <string_view>

#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/status.hpp"

namespace vx::widgets {

struct KindColours {
  Color text, fill, border;
};
// The active palette's colours of a kind; an Ok callout's border is its fill.
KindColours kind_colours(StatusKind kind);

Response show_callout(Ui& ui, StatusKind kind, std::string_view text);
Response status_chip(Ui& ui, StatusKind kind, std::optional<std::string_view> icon, std::string_view text);

// A list column's title; the active column shows its order's chevron. The caller acts on the click.
Response sort_header(Ui& ui, std::string_view label, bool active, bool ascending);
// A right-aligned monospace text, in the text colour when emphasised, muted otherwise.
void mono_cell(Ui& ui, std::string_view text, bool emphasised);
// A thin rounded bar filled to `fraction` (held within 0..1) in `colour` over the track.
void slim_progress_bar(Ui& ui, float fraction, float width, float height, Color colour);
// The block a list shows when it has nothing: icon, title, detail, action; the action's response when
// there is one.
std::optional<Response> empty_state(Ui& ui, std::string_view icon, std::optional<Color> tint, std::string_view title,
                                    std::optional<std::string_view> detail = std::nullopt,
                                    std::optional<std::string_view> action = std::nullopt);

}  // namespace vx::widgets
