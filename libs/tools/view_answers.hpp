#pragma once
// The camera as the view tools and the UI state report it: angles in degrees, non-finite values null;
// the standard views of the tools as the view commands name them.
#include "app/view/view_commands.hpp"
#include "tools/args.hpp"
#include "tools/words.hpp"

namespace vx::render {
struct OrbitCamera;
using Camera = OrbitCamera;
}

namespace vx::tools {

// {"yaw", "pitch", "distance", "target"}.
Json camera_json(const render::Camera& camera);

// The view command's name for a standard view of the tools.
app::StandardView app_standard_view(StandardView view);

}  // namespace vx::tools
