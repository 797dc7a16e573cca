#pragma once

// The sketch editor tests' common start: an editor on the XY plane seen through an 800 × 600 view.

#include <gtest/gtest.h>

#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_view.hpp"
#include "sketch/model/model.hpp"

namespace vx::app::sketch_fixture {

inline constexpr ViewRect kSketchRect{0, 0, 800, 600};

// `snap_marks` off hides the snap layer, so that the screen shows only the sketch's own items.
inline SketchEditor editor_on(sketch::Sketch s, bool snap_marks = true) {
  SketchEditor e;
  load_sketch(e, std::move(s));
  EXPECT_TRUE(prepare_sketch_view(e, xy_plane_frame, kSketchRect));
  if (!snap_marks) e.show[static_cast<std::size_t>(SketchLayer::Snap)] = false;
  return e;
}

}  // namespace vx::app::sketch_fixture
