#pragma once
// Solids along paths and through sections: pipe, sweep, coil, loft and thread. Each checks its numbers,
// encodes its curves, then builds under the kernel lock; origins by the solid-sweep rule (side faces from
// their profile curve or section edge, start and end caps).
#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <span>
#include <vector>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/streams.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::kernel::adapter {

namespace msg {
inline constexpr Message pipe_failed{"tuyau impossible", "pipe failed"};
inline constexpr Message sweep_failed{"balayage impossible", "sweep failed"};
inline constexpr Message coil_failed{"spire impossible", "coil failed"};
inline constexpr Message loft_failed{"lissage impossible", "loft failed"};
inline constexpr Message thread_failed{"filet impossible", "thread failed"};
inline constexpr Message zero_section_size{"taille de section nulle", "zero section size"};
inline constexpr Message wall_thicker_than_section{"paroi plus epaisse que la section", "wall thicker than the section"};
inline constexpr Message loft_needs_two_profiles{"le lissage demande au moins deux profils",
                                                 "a loft needs at least two profiles"};
}  // namespace msg

// A section loop of a loft: only the first loop takes part.
struct LoftProfile {
  std::vector<std::vector<kernel::traits::ProfileCurve>> loops;
  kernel::traits::Placement placement;
  bool operator==(const LoftProfile&) const = default;
};

// Section kinds and positions are passed through to the modelling unit: kinds 0 circle, 1 square,
// 2 triangle pointing out, 3 triangle pointing in; positions 0 inside, 1 centred, 2 outside.
struct CoilInput {
  Point3 origin;
  Point3 direction{0, 0, 1};
  double diameter = 0;
  double pitch = 0;
  double turns = 0;
  double taper_degrees = 0;
  std::uint8_t section = 0;
  double section_size = 0;
  std::uint8_t section_position = 1;
  bool clockwise = false;
  bool operator==(const CoilInput&) const = default;
};

struct ThreadInput {
  std::vector<kernel::traits::Point2> profile;  // (radial, axial) pairs in the plane through the axis
  Point3 origin;
  Point3 direction{0, 0, 1};
  double pitch = 0;
  double turns = 0;
  bool left_hand = false;
  bool operator==(const ThreadInput&) const = default;
};

struct PipeSection {
  std::uint8_t kind = 0;
  double size = 0;
  bool hollow = false;
  double wall = 0;
  bool operator==(const PipeSection&) const = default;
};

// 0 perpendicular (the profile turns with the path), 1 parallel (it keeps its orientation).
enum class SweepOrientation : std::uint8_t { Perpendicular = 0, Parallel = 1 };

// 3D path stream of model-space curves; splines are fitted as cubic B-splines through their points.
std::expected<CurveStream, BuildError> encode_path_3d(std::span<const kernel::traits::SpaceCurve> path);

Built<ShapeWithOrigins> pipe(std::span<const double> path, const PipeSection& section);
Built<ShapeWithOrigins> pipe_along_path_3d(std::span<const kernel::traits::SpaceCurve> path, const PipeSection& section);
Built<ShapeWithOrigins> pipe_along_path_2d(std::span<const kernel::traits::ProfileCurve> path,
                                           const kernel::traits::Placement& placement, const PipeSection& section);

Built<ShapeWithOrigins> sweep(const kernel::traits::ProfileInput& profile, std::span<const double> path,
                              std::uint8_t orientation);
Built<ShapeWithOrigins> sweep_along_path_3d(const kernel::traits::ProfileInput& profile,
                                            std::span<const kernel::traits::SpaceCurve> path, std::uint8_t orientation);
Built<ShapeWithOrigins> sweep_along_path_2d(const kernel::traits::ProfileInput& profile,
                                            std::span<const kernel::traits::ProfileCurve> path,
                                            const kernel::traits::Placement& placement, std::uint8_t orientation);

// A failure of sound values ("spire impossible avec 10000 tours" / "coil failed with 10000 turns") names the
// turns, which a long coil has too many of to be swept in one piece.
Built<ShapeWithOrigins> coil(const CoilInput& input);
Built<ShapeWithOrigins> loft(std::span<const LoftProfile> sections, bool ruled, bool closed);
// The most turns a modelled thread is built with: each turn is a solid of its own, all fused at the end,
// whose cost grows faster than the turns. More are refused before the kernel (thread_turns_refusal).
inline constexpr double kModelledThreadTurns = 500;
// "filet de 5002 tours : un filet modelise en a au plus 500 (un filet cosmetique n'a pas de limite)" /
// "thread of 5002 turns: a modelled thread has at most 500 (a cosmetic thread has no limit)".
std::string thread_turns_refusal(double turns, bool english);
// Cancelled once `stop` is set: the work ends at the next turn, or inside the kernel's fuse.
Built<ShapeWithOrigins> thread(const ThreadInput& input, const std::atomic<bool>* stop = nullptr);

}  // namespace vx::kernel::adapter
