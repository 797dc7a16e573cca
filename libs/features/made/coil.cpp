/*
 * Builds a coil or a flat spiral as a solid with named faces and combines it with the target body.
 * Both routes start from the resolved axis, shifted by the offset: one hands the record's values
 * to the kernel's coil call, the other checks them, lays out a polyline and sweeps the section
 * along it. They name their sides from the same list and meet again in a single combine step,
 * which is reached only when the tool was built. Errors travel back as values.
 */
#include "features/made/coil.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "features/combine.hpp"
#include "features/kind_hooks.hpp"
#include "kernel/adapter/adapter_sweeps.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

const std::vector<std::string>& coil_side_names() {
  static const std::vector<std::string> names{"c0", "c1", "c2", "c3", "c4", "c5"};
  return names;
}

}  // namespace

std::vector<Point2> spiral_points(double start_radius, double growth_per_turn, double turns, std::size_t samples,
                                  double hand, std::size_t first, std::size_t last) {
  std::vector<Point2> out;
  // An empty range leaves here, since the unsigned subtraction below would otherwise wrap to a
  // huge count.
  if (last < first) return out;
  out.reserve(last - first + 1);
  for (std::size_t i = first; i <= last; ++i) {
    // Computed from the index and not from the previous point, so rounding does not build up along
    // the spiral. With 2 turns and 96 samples, i = 48 gives t = 1: one full turn, the radius grown
    // once.
    const double t = static_cast<double>(i) * turns / static_cast<double>(samples);
    const double angle = 2 * std::numbers::pi * t, r = start_radius + growth_per_turn * t;
    out.push_back({r * std::cos(angle), hand * r * std::sin(angle)});
  }
  return out;
}

Outcome<ProfileChain> spiral_path(const doc::CoilFeature& coil, Point3 start, Point3 axis) {
  // Written as negated comparisons so that NaN is refused together with zero and negative values.
  if (!(coil.pitch > 0) || !(coil.turns > 0) || !(coil.size > 0) || !(coil.diameter > 0)) {
    return failure(std::string(model("spirale : valeurs nulles", "spiral: zero values")));
  }
  // The slack of a thousandth keeps rounding from refusing turns that just touch: for a section of
  // 10, a pitch of 9.995 passes and 9.98 does not.
  if (coil.pitch < 0.999 * coil.size) {
    return failure(std::string(model("spirale : le pas est plus petit que la section (spires qui se recouvrent)",
                                     "spiral: the pitch is smaller than the section (overlapping turns)")));
  }
  double r0 = coil.diameter / 2;
  // The position moves the path by half a section. Diameter 20 and size 4 start it at radius 8 for
  // Inside, 12 for Outside and 10 otherwise.
  if (coil.position == doc::SectionPosition::Inside) r0 -= coil.size / 2;
  if (coil.position == doc::SectionPosition::Outside) r0 += coil.size / 2;
  // Half the section must stay below the start radius, or the first turn would reach the axis. It
  // has to follow the shift above: diameter 8, size 4 and Inside give r0 = 2, which is refused.
  if (coil.size / 2 >= r0) {
    return failure(std::string(model("spirale : diametre de depart trop petit pour la section",
                                     "spiral: start diameter too small for the section")));
  }
  const Point3 n = normalize_or_zero(axis);
  const Point3 u = perpendicular_unit(n);
  const Point3 v = cross(n, u);
  // A tenth of a turn would give 5 segments and is raised to 8; 2.5 turns give 120. The polyline
  // has one point more than segments, as both ends are included.
  const auto segments = static_cast<std::size_t>(std::max(std::ceil(48 * coil.turns), 8.0));
  const double sigma = coil.clockwise ? -1.0 : 1.0;
  kernel::traits::profile::Polyline line;
  line.points = spiral_points(r0, coil.pitch, coil.turns, segments, sigma, 0, segments);
  return ProfileChain{{NamedCurve{"s0", std::move(line)}}, SketchFrame{start, u, v}};
}

Outcome<BodyData> build_spiral(doc::FeatureId feature, const doc::CoilFeature& coil, Point3 start, Point3 axis) {
  auto path = spiral_path(coil, start, axis);
  if (!path) return std::unexpected(std::move(path.error()));
  std::vector<ProfileCurve> curves;
  for (const NamedCurve& c : path->curves) curves.push_back(c.curve);
  const kernel::adapter::PipeSection section{static_cast<std::uint8_t>(coil.section), coil.size, false, 0};
  auto swept = kernel::adapter::pipe_along_path_2d(curves, path->frame, section);
  if (!swept) return failure(swept.error());
  return make_named_body(feature, std::move(*swept), naming::Swept{coil_side_names()});
}

Outcome<SharedBody> construct_coil(const FeatureContext& c, doc::FeatureId id, const doc::CoilFeature& r,
                                   const SharedBody& target) {
  auto axis = resolve_axis(c.references(), r.axis);
  if (!axis) return std::unexpected(std::move(axis.error()));
  // Applied ahead of the choice of route, so the offset moves a spiral's whole plane along the
  // axis just as it moves the foot of a coil.
  const Point3 start = axis->origin + axis->direction * r.offset;
  // The lambda lets either route return early with its own error while the check and the combine
  // below are written once.
  Outcome<BodyData> tool = [&]() -> Outcome<BodyData> {
    if (r.spiral) return build_spiral(id, r, start, axis->direction);
    kernel::adapter::CoilInput input;
    input.origin = start;
    input.direction = axis->direction;
    input.diameter = r.diameter;
    input.pitch = r.pitch;
    input.turns = r.turns;
    input.taper_degrees = r.taper;
    input.section = static_cast<std::uint8_t>(r.section);
    input.section_size = r.size;
    input.section_position = static_cast<std::uint8_t>(r.position);
    input.clockwise = r.clockwise;
    auto coil = kernel::adapter::coil(input);
    if (!coil) return failure(coil.error());
    return make_named_body(id, std::move(*coil), naming::Swept{coil_side_names()});
  }();
  if (!tool) return std::unexpected(std::move(tool.error()));
  return combine_with_target(id, target, share(std::move(*tool)), r.op);
}

}  // namespace vx::features
