#pragma once
// What the view cube's input half leaves for its painting half.
#include "pennox/core/memory.hpp"

namespace vx::gui::chrome {

struct CubeHover {
  pennox::Response cube, home;
  bool dragging = false;
};

}  // namespace vx::gui::chrome
