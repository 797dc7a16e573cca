#pragma once
// A vertical scroll area that shrinks to its content: as high as the content last measured, at most
// `max_height`, with a scroll bar and the wheel beyond that.
#include <functional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

void scroll_area(Ui& ui, std::string_view id, float max_height, const std::function<void(Ui&)>& content);

}  // namespace vx::widgets
