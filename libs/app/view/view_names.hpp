#pragma once
// What a 3D view's title calls its camera: the standard view last set, named in the interface language
// of the moment (not the one it was set in), and only while the camera still looks that way.
#include <string_view>

#include "render/viewport.hpp"

namespace vx::app {

// `stored` is the name kept when the view was set, in either language; empty once the camera has turned
// away from that view, or when it names none.
std::string_view shown_view_name(std::string_view stored, const render::OrbitCamera& camera);

}  // namespace vx::app
