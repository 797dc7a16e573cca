#pragma once
// What the Render workspace's view may pick and shows as picked. The part and the assembly take no
// picks; bodies and faces are picked by their faces (the view hovers faces, never edges), and in the
// bodies scope every face of a designated body is lit. The view shares the part view's viewport, so the
// picking switches it changes are put back once it has run.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::app {

struct RenderViewPicking {
  bool edges = true, faces = true;  // the part view's own switches, put back afterwards
};

// The faces lit as hovered: in the bodies scope (not in the assembly) those of the designated bodies,
// ascending; otherwise none.
std::vector<std::uint32_t> render_view_highlight(const AppState& app);

// Before the view takes its input: the highlight above, edges never hovered, faces only while bodies or
// faces are edited, and the hover picked afresh.
RenderViewPicking before_render_view(AppState& app);
// After it: in the assembly or for the whole part the selection is emptied; otherwise only its face
// picks stay, in order. The part view's switches come back.
void after_render_view(AppState& app, const RenderViewPicking& saved);

// "Piece · Rendu" / "Part · Render", or "Assemblage · Rendu" / "Assembly · Render" in the assembly.
std::string_view render_view_title(const AppState& app);

}  // namespace vx::app
