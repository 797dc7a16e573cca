#pragma once
// Surface edits on whole pieces of a body (its shells, then its loose faces): stitch (code 6), closed
// shells as solids (9), open shells and faces (10) and remove faces (12).
#include "kernel/model/model_common.hpp"

#include <cstdint>
#include <span>

namespace vx::kernel::model {

enum PieceEdit : std::uint32_t { kStitch = 6, kClosedShells = 9, kOpenShells = 10, kRemoveFaces = 12 };

// `faces`: positions in the body's face map selecting the pieces to work on (empty selects all; code 12
// needs at least one). `numbers[0]`: the sewing tolerance of code 6. `flag` is set when a closed shell
// became a solid (codes 6, 9, 10). Every result face present in the body gets (0, its body position).
Shape edit_pieces(std::uint32_t code, const Shape& body, std::span<const std::int32_t> faces,
                  std::span<const double> numbers, FaceHistory& history, std::uint8_t& flag, bool& ok);

}  // namespace vx::kernel::model
