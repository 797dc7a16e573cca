/*
 * Flattens curves and sections into lists of numbers and has the bound operations build solids
 * from them. The path variants encode their path first, then hand the stream to `pipe` or `sweep`,
 * while `coil`, `loft` and `thread` prepare their own arguments. Each build goes through `locked`,
 * which runs the bound call and converts its result under the kernel lock. Checks and encoding
 * come before that, so a refused request never reaches the bound call. The streams carry no field
 * names: the order of the `put` calls is the format.
 */
#include "kernel/adapter/adapter_sweeps.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "kernel/adapter/bound_ops.hpp"
#include "kernel/adapter/kernel_lock.hpp"
#include "kernel/traits/spline_fit.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

using kernel::traits::Point3;
namespace space = kernel::traits::space;

// The stream holds nothing but doubles, so record kinds and counts are stored as doubles between
// the coordinates.
void put(CurveStream& s, double v) { s.push_back(v); }
void put(CurveStream& s, const Point3& p) {
  s.push_back(p.x);
  s.push_back(p.y);
  s.push_back(p.z);
}

// The interpolating cubic through the points, written as a B-spline record. A path whose last point
// repeats the first (beyond three points) is fitted closed through the others; the closure lives in the
// poles and knots, so the record stays non-periodic. Fewer than two points cannot be fitted: they go out
// as an interpolated record, which the modelling unit refuses, so the operation fails with its own text.
void put_fitted_spline(CurveStream& s, const std::vector<Point3>& points) {
  const std::size_t k = points.size();
  // This must come before `front` and `back`, which are undefined on an empty vector.
  if (k < 2) {
    put(s, 3);
    put(s, static_cast<double>(k));
    for (const Point3& p : points) put(s, p);
    return;
  }
  const Point3& a = points.front();
  const Point3& b = points.back();
  // The gap is the sum of the three coordinate differences, not a distance. Points A, B, C, A are
  // fitted closed through A, B, C; with only A, B, A the count is 3, so the fit stays open.
  const bool closed = k > 3 && std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) < 1e-9;
  const kernel::traits::SplineFit3 fit =
      closed ? kernel::traits::fit_spline_3d({points.begin(), points.end() - 1}, true, {})
             : kernel::traits::fit_spline_3d(points, false, {});
  s.reserve(s.size() + 6 + 3 * fit.control_points.size() + fit.knots.size());
  // Record layout: kind 5, pole count, poles, degree 3, a zero for non-periodic, knot count,
  // knots. Poles are written without weights.
  put(s, 5);
  put(s, static_cast<double>(fit.control_points.size()));
  for (const Point3& p : fit.control_points) put(s, p);
  put(s, 3);
  put(s, 0);
  put(s, static_cast<double>(fit.knots.size()));
  for (double knot : fit.knots) put(s, knot);
}

// The conversion sits inside the lambda so that it too runs under the lock, not just the bound
// call. `failure` is the text for this operation.
Built<ShapeWithOrigins> locked(auto&& call, const Message& failure) {
  return with_kernel_lock([&] { return convert_result(call(), OriginRule::SolidSweep, failure); });
}

}  // namespace

// The stream starts with the number of elements, then one record per element led by its kind. A
// single line from (0,0,0) to (10,0,0) becomes 1, 0, 0, 0, 0, 10, 0, 0.
std::expected<CurveStream, BuildError> encode_path_3d(std::span<const kernel::traits::SpaceCurve> path) {
  if (path.empty()) return std::unexpected(failed(msg::empty_path));
  CurveStream s;
  put(s, static_cast<double>(path.size()));
  for (const auto& element : path) {
    std::visit(
        [&](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, space::Line>) {
            put(s, 0);
            put(s, c.start);
            put(s, c.end);
          } else if constexpr (std::is_same_v<C, space::Arc>) {
            put(s, 1);
            put(s, c.start);
            put(s, c.mid);
            put(s, c.end);
          } else if constexpr (std::is_same_v<C, space::Circle>) {
            put(s, 2);
            put(s, c.centre);
            put(s, c.axis);
            put(s, c.radius);
          } else {
            // The last branch takes whatever is not a line, arc or circle, so a new curve
            // alternative without `points` would fail to compile here.
            put_fitted_spline(s, c.points);
          }
        },
        element);
  }
  return s;
}

Built<ShapeWithOrigins> pipe(std::span<const double> path, const PipeSection& section) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(section.size > 0)) return std::unexpected(failed(msg::zero_section_size));
  double inner = 0;
  if (section.hollow) {
    // The wall is taken off both sides: size 10 with wall 2 leaves an inner size of 6, and wall 5
    // leaves 0, which is refused. A pipe that is not hollow sends 0.
    inner = section.size - 2 * section.wall;
    if (!(inner > 0)) return std::unexpected(failed(msg::wall_thicker_than_section));
  }
  return locked([&] { return bound::pipe(path, section.kind, section.size, inner); }, msg::pipe_failed);
}

Built<ShapeWithOrigins> pipe_along_path_3d(std::span<const kernel::traits::SpaceCurve> path, const PipeSection& section) {
  auto stream = encode_path_3d(path);
  // The path is encoded before `pipe` checks the section, so when both are bad the path error is
  // the one reported.
  if (!stream) return std::unexpected(std::move(stream.error()));
  return pipe(*stream, section);
}

Built<ShapeWithOrigins> pipe_along_path_2d(std::span<const kernel::traits::ProfileCurve> path,
                                           const kernel::traits::Placement& placement, const PipeSection& section) {
  auto stream = encode_path_2d(path, placement);
  if (!stream) return std::unexpected(std::move(stream.error()));
  return pipe(*stream, section);
}

Built<ShapeWithOrigins> sweep(const kernel::traits::ProfileInput& profile, std::span<const double> path,
                              std::uint8_t orientation) {
  // The profile may hold several regions; they travel in one stream, separate from the path.
  // `path` must already be encoded, and `orientation` is passed on unchecked.
  auto regions = encode_regions(profile.regions, profile.placement);
  if (!regions) return std::unexpected(std::move(regions.error()));
  return locked([&] { return bound::sweep(*regions, path, orientation); }, msg::sweep_failed);
}

Built<ShapeWithOrigins> sweep_along_path_3d(const kernel::traits::ProfileInput& profile,
                                            std::span<const kernel::traits::SpaceCurve> path, std::uint8_t orientation) {
  auto stream = encode_path_3d(path);
  if (!stream) return std::unexpected(std::move(stream.error()));
  return sweep(profile, *stream, orientation);
}

Built<ShapeWithOrigins> sweep_along_path_2d(const kernel::traits::ProfileInput& profile,
                                            std::span<const kernel::traits::ProfileCurve> path,
                                            const kernel::traits::Placement& placement, std::uint8_t orientation) {
  auto stream = encode_path_2d(path, placement);
  if (!stream) return std::unexpected(std::move(stream.error()));
  return sweep(profile, *stream, orientation);
}

Built<ShapeWithOrigins> coil(const CoilInput& in) {
  // The bound call gets the taper in radians, so 45 degrees is sent as about 0.785.
  const double taper = in.taper_degrees * std::numbers::pi / 180.0;
  auto made = locked(
      [&] {
        return bound::coil(in.origin, in.direction, in.diameter, in.pitch, in.turns, taper, in.section,
                           in.section_size, in.section_position, in.clockwise);
      },
      msg::coil_failed);
  const auto sound = [](double v) { return std::isfinite(v) && v > 0; };
  // The numbers are judged only after a failure, to choose its text. Success, an error of another
  // kind, or a number that is itself unsound returns the result as it is; otherwise the turn count
  // is named, since it may be what the kernel could not manage.
  if (made || made.error().kind != kernel::traits::BuildErrorKind::Failed || !sound(in.diameter) || !sound(in.pitch) ||
      !sound(in.turns) || !sound(in.section_size) || !std::isfinite(in.taper_degrees))
    return made;
  char turns[32];
  const auto written = std::to_chars(turns, turns + sizeof turns, in.turns);
  // `to_chars` writes no terminating zero, so the string must be built up to `written.ptr`. It
  // gives the shortest exact form: 2.5 turns reads "2.5".
  const std::string count(turns, written.ptr);
  return std::unexpected(BuildError::failed(i18n::model_english() ? "coil failed with " + count + " turns"
                                                                  : "spire impossible avec " + count + " tours"));
}

Built<ShapeWithOrigins> loft(std::span<const LoftProfile> sections, bool ruled, bool closed) {
  if (sections.size() < 2) return std::unexpected(failed(msg::loft_needs_two_profiles));
  CurveStream s;
  put(s, static_cast<double>(sections.size()));
  for (const LoftProfile& section : sections) {
    if (section.loops.empty()) return std::unexpected(failed(msg::empty_profile));
    const Point3 normal = placement_normal(section.placement);
    put(s, section.placement.origin);
    put(s, normal);
    put(s, section.placement.x_axis);
    // The loop count is fixed at 1 because just the front loop is written below; the two must
    // change together.
    put(s, 1);
    const auto& loop = section.loops.front();
    put(s, static_cast<double>(loop.size()));
    for (const auto& curve : loop) encode_profile_curve(s, curve, section.placement, normal);
  }
  // The last argument asks for a solid rather than a sheet.
  return locked([&] { return bound::loft(s, ruled ? 1 : 0, closed ? 1 : 0, 1); }, msg::loft_failed);
}

// The count is rounded up, so 500.2 turns is reported as 501. The small amount subtracted first
// keeps rounding noise, such as 510.0000000001, from adding a turn.
std::string thread_turns_refusal(double turns, bool english) {
  // Counted as the turns the kernel builds: a part of a turn is a turn of its own.
  const std::string count = std::to_string(static_cast<std::uint64_t>(std::ceil(turns - 1e-9)));
  const std::string most = std::to_string(static_cast<std::uint64_t>(kModelledThreadTurns));
  return english ? "thread of " + count + " turns: a modelled thread has at most " + most +
                       " (a cosmetic thread has no limit)"
                 : "filet de " + count + " tours : un filet modelise en a au plus " + most +
                       " (un filet cosmetique n'a pas de limite)";
}

Built<ShapeWithOrigins> thread(const ThreadInput& in, const std::atomic<bool>* stop) {
  // Exactly the limit is still built; only more is refused.
  if (in.turns > kModelledThreadTurns)
    return std::unexpected(BuildError::failed(thread_turns_refusal(in.turns, i18n::model_english())));
  double sum = 0;
  CurveStream points;
  points.reserve(2 * in.profile.size());
  for (const auto& p : in.profile) {
    sum += p.x;
    points.push_back(p.x);
    points.push_back(p.y);
  }
  // The radius handed over is the mean of the radial coordinates: 4, 5 and 6 give 5. An empty
  // profile divides by 1, giving 0 instead of NaN.
  const double radius = sum / (in.profile.empty() ? 1.0 : static_cast<double>(in.profile.size()));
  auto made = locked(
      [&] {
        return bound::thread(in.origin, in.direction, radius, in.pitch, in.turns, points, in.left_hand ? 1 : 0,
                             stop);
      },
      msg::thread_failed);
  // The flag is read only after a failure, so a thread finished before the stop took effect is
  // still returned. With the flag set, a failure is reported as cancelled whatever its cause.
  if (!made && stop && stop->load()) return std::unexpected(BuildError::cancelled());
  return made;
}

}  // namespace vx::kernel::adapter
