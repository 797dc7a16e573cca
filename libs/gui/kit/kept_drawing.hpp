#pragma once
// When a part of the window drawn at rest may be given again from its record (pennox::KeptRegion): nothing
// in this pass can touch it.
#include <span>

#include "pennox/core/context.hpp"

namespace vx::kit {

// The pointer over none of `hot` (the part's area and its widgets' rectangles), no button held that was
// pressed there, none of its `responses`' widgets active, navigated or hovered last frame, no menu open
// (one of its own would show), no long press or pinch.
bool untouched(pennox::Context& ctx, std::span<const pennox::Rect> hot, std::span<const pennox::Response> responses);

}  // namespace vx::kit
