#pragma once
// The 2D vector of the geometry layer as records hold it: only an array [x, y] in JSON ("struct DVec2" in
// its errors, without an element count), DVec2(x, y) in the text form.
#include "record/record.hpp"

namespace vx::record {

struct DVec2 {
  double x = 0;
  double y = 0;
  bool operator==(const DVec2&) const = default;
};

}  // namespace vx::record

VX_RECORD_WITH(vx::record::DVec2,
               (vx::record::RecordOptions{.array_only = true, .plain_length = true, .tuple_text = true}), VX_F(x),
               VX_F(y))
