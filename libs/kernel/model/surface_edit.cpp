/*
 * Dispatches a surface edit by its code; the outputs are reset first, so a code outside the four
 * handled cases returns null with ok false, flag 0 and an empty history.
 */
#include "kernel/model/surface_edit.hpp"

#include "kernel/model/stitch.hpp"

namespace vx::kernel::model {

Shape vextrel_trim_faces(std::uint32_t code, const Shape& body, std::span<const std::int32_t> indices,
                         std::span<const double> numbers, FaceHistory& history, std::uint8_t& flag, bool& ok) {
  ok = false;
  flag = 0;
  history.clear();
  switch (code) {
    case kStitch:
    case kClosedShells:
    case kOpenShells:
    case kRemoveFaces:
      return edit_pieces(code, body, indices, numbers, history, flag, ok);
    default:
      return nullptr;
  }
}

}  // namespace vx::kernel::model
