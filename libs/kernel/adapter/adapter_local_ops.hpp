#pragma once
// Changes of an existing body: blends, draft, shell, thicken, face deletion, plane split, nearest solid,
// trimming back to a limit face, and the smoothness of edges. Face and edge lists are 0-based indices in the
// body's face or edge map. A body without faces is refused first (EmptySolid). Blends, draft, shell,
// thicken and face deletion run under the kernel lock.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::kernel::adapter {

namespace msg {
inline constexpr Message fillet_failed{"conge impossible", "fillet failed"};
inline constexpr Message chamfer_failed{"chanfrein impossible", "chamfer failed"};
inline constexpr Message draft_failed{"depouille impossible", "draft failed"};
inline constexpr Message shell_failed{"coque impossible", "shell failed"};
inline constexpr Message thicken_failed{"epaississement impossible", "thicken failed"};
inline constexpr Message face_deletion_failed{"suppression de face impossible", "face deletion failed"};
inline constexpr Message split_failed{"scission impossible (le plan coupe-t-il le corps ?)",
                                      "split failed (does the plane cut the body?)"};
inline constexpr Message no_solid{"aucun solide", "no solid"};
inline constexpr Message limit_face_not_through{"la face limite ne coupe pas entierement l'extrusion",
                                                "the limit face does not cut through the whole extrusion"};
inline constexpr Message limit_trim_failed{"coupe par la face limite impossible", "trimming by the limit face failed"};
inline constexpr Message no_edge{"aucune arete", "no edge"};
inline constexpr Message invalid_blend_value{"valeur de finition invalide", "invalid blend value"};
inline constexpr Message zero_thickness{"epaisseur nulle", "zero thickness"};
}  // namespace msg

// Tags: 0 constant fillet (size), 1 fillet from radius size to second size, 2 equal-distance chamfer
// (size), 3 chamfer of distances size and second size, 4 chamfer of distance size and angle second size
// in degrees.
struct BlendRequest {
  std::uint8_t tag = 0;
  double size = 0;
  double second_size = 0;
  bool operator==(const BlendRequest&) const = default;
};

// The text of a refused blend: `failing` is the position in the edge list of the edge the kernel
// stopped on (negative when unknown), `edges` the length of the list.
std::string blend_failure_text(const Message& operation, std::int32_t failing, std::size_t edges);

// Cancelled once `stop` is set: the work ends at the next of the kernel's blends.
Built<ShapeWithOrigins> blend_edges(const ShapeHandle& body, std::span<const std::int32_t> edges,
                                    const BlendRequest& request, const std::atomic<bool>* stop = nullptr);
Built<ShapeWithOrigins> draft_faces(const ShapeHandle& body, std::span<const std::int32_t> faces, Point3 pull,
                                    Point3 neutral_point, double angle_degrees);
// What stops a shell the kernel refused: the cause and the body's faces to blame.
enum class ShellBlock : std::uint8_t {
  Unknown = 0,
  Hanging = 1,    // these faces hold to no wall once the openings are removed
  Curvature = 2,  // the thickness reaches these faces' radius
  Wall = 3,       // the wall of this face stops it: opened too, the shell is made
};
struct ShellRefusal {
  ShellBlock cause = ShellBlock::Unknown;
  std::vector<std::int32_t> faces;
};
// On a refusal by the kernel `refusal`, when given, says what stops it.
Built<ShapeWithOrigins> shell_body(const ShapeHandle& body, std::span<const std::int32_t> faces, double thickness,
                                   ShellRefusal* refusal = nullptr);
// Mode non-zero: half the thickness to each side.
Built<ShapeWithOrigins> thicken(const ShapeHandle& body, std::span<const std::int32_t> faces, double thickness,
                                std::int32_t mode);
Built<ShapeWithOrigins> delete_faces(const ShapeHandle& body, std::span<const std::int32_t> faces);
// Side 0 keeps every piece, 1 the pieces on the placement normal's side, any other value the others.
Built<ShapeWithOrigins> split_body(const ShapeHandle& body, const kernel::traits::Placement& plane, std::uint8_t side);
Built<ShapeWithOrigins> keep_solid_near(const ShapeHandle& body, Point3 point);
Built<ShapeWithOrigins> cut_by_limit_face(const ShapeHandle& body, const ShapeHandle& limit, std::uint32_t limit_face,
                                          std::uint32_t start_face, std::int32_t end_face);
// One flag per listed edge: set when its two faces meet smoothly, their normals sampled along the edge on
// both faces (any kind of surface) differing by at most `angle` radians. An edge that cannot be judged
// (out of range, on one face only, degenerate, a kernel fault) is not smooth.
std::vector<bool> smooth_edges(const ShapeHandle& body, std::span<const std::int32_t> edges, double angle);

}  // namespace vx::kernel::adapter
