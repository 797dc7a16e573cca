#pragma once
// Cutting bodies into pieces and picking pieces. Faces are numbered 0-based in a shape's face map,
// solids 0-based in exploration order.
//
// Face history of a split or trim: (0, i) for a face that comes from body face i, (2, 0) for a face made
// on the cutting plane or limit face. Histories are written only on success.
#include <cstdint>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model {

// Side 0 keeps every piece, 1 the pieces whose centre of mass lies on the normal's side, any other value
// those on the opposite side. One kept piece comes back as that solid; several as a compound of copies
// that share no sub-shapes. Fails when nothing is kept.
Shape vextrel_split_plane(const Shape& body, double point_x, double point_y, double point_z, double normal_x,
                          double normal_y, double normal_z, std::int32_t side, FaceHistory& history,
                          bool& ok) noexcept;

// Trim statuses.
inline constexpr std::int32_t kTrimDone = 0;
inline constexpr std::int32_t kTrimOnePiece = 1;
inline constexpr std::int32_t kTrimAmbiguous = 2;
inline constexpr std::int32_t kTrimFailed = 3;

// Splits the body by face `limit_face` of `tool` and returns the one piece that holds body face
// `start_face` and not body face `end_face`. Status kTrimOnePiece when the body stays whole,
// kTrimAmbiguous when no single piece qualifies, kTrimFailed for anything else.
Shape vextrel_trim_to_face(const Shape& body, const Shape& tool, std::int32_t limit_face, std::int32_t start_face,
                           std::int32_t end_face, FaceHistory& history, std::int32_t& status) noexcept;

// The solid at `index`; null when there is none.
Shape vextrel_solid_at(const Shape& shape, std::int32_t index) noexcept;

// The solid nearest to the point (the first met between equal distances). Its faces read (0, their number
// in the input shape).
Shape vextrel_solid_near_point(const Shape& shape, double x, double y, double z, FaceHistory& history,
                               bool& ok) noexcept;

}  // namespace vx::kernel::model
