// The shell of a solid with its opened faces and walls of their own thickness.
#include "features/modify/shell.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "features/combine.hpp"
#include "features/kind_hooks.hpp"
#include "features/modify/face_offset.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}

// `apply_wall` finds a wall by comparing this text with the names in the shelled body, so it has
// to match what the naming step gives the inner faces.
std::string inner_name(doc::FeatureId id, std::string_view face) {
  return fmt::format("{}/inner({})", feature_tag(id), face);
}

// Infinity for a topology without faces, which then loses every strict comparison made with it.
double nearest_point_distance(const BodyTopology& topology, Point3 p) {
  double best = std::numeric_limits<double>::infinity();
  for (const TopologyFace& f : topology.faces) {
    const double d = distance(f.mid_point, p);
    if (d < best) best = d;  // NaN never wins
  }
  return best;
}

// The wall behind one face moved to its own thickness: in place when every inner face moves, else by a slab.
Outcome<SharedBody> apply_wall(doc::FeatureId id, const SharedBody& shelled, const BodyData& target, std::size_t k,
                               double d, const std::string& face_name) {
  // `k` counts in the original solid, whose numbering differs from that of the shelled body; the
  // name is the link between the two.
  const std::string n = inner_name(id, target.topology.names[k]);
  std::vector<std::uint64_t> inner;
  for (std::size_t i = 0; i < shelled->topology.names.size(); ++i) {
    // One outer face can have several inner faces under the same name, so all of them are
    // collected.
    if (shelled->topology.names[i] == n) inner.push_back(i);
  }
  if (inner.empty())
    return failure(fmt::format(fmt::runtime(model("paroi de {} introuvable", "wall of {} not found")), face_name));

  SharedBody current = shelled;
  bool moved = true;
  for (const std::uint64_t i : inner) {
    // The name alone can fit several faces, so the mid point from the untouched shell tells them
    // apart. The position is looked up again each time because the previous offset may have
    // renumbered the faces.
    const Point3 p = shelled->topology.faces[i].mid_point;
    const auto face = find_face(current->topology, doc::FaceRef{n, {p.x, p.y, p.z}});
    if (!face) {
      moved = false;
      break;
    }
    FaceOffset offset = offset_face(id, current, *face, d);
    auto* done = std::get_if<face_offset::Moved>(&offset);
    if (!done) {
      moved = false;
      break;
    }
    current = std::move(done->body);
  }
  // All or nothing: if one inner face refused, the partly moved `current` is dropped and the slab
  // starts again from `shelled`.
  if (moved) return current;

  auto slab = thicken_faces_one_side(id, *shelled, inner, d, std::vector<std::string>(inner.size(), n));
  if (!slab) return std::unexpected(std::move(slab.error()));
  // The side faces of the slab take the wall's name too, so what the boolean keeps of them still
  // belongs to that wall.
  for (std::string& name : slab->topology.names) name = n;
  // The sign of `d` decides between adding and cutting. In a shell of 2, a wall of 3 gives d = 1
  // and a slab of 1 is added; a wall of 1.5 gives d = -0.5 and 0.5 is cut away.
  auto combined = combine_with_target(id, shelled, share(std::move(*slab)),
                                      d > 0 ? doc::BooleanOp::Union : doc::BooleanOp::Difference);
  if (!combined) return failure(wall_text(face_name, combined.error().text));
  if (!*combined) return text_failure("coque vide", "empty shell");
  return std::move(*combined);
}

// The kernel's refusal with what stops it, the faces by their names.
std::string refusal_text(const BodyTopology& topology, const kernel::adapter::ShellRefusal& why, double thickness,
                         std::string base) {
  using kernel::adapter::ShellBlock;
  std::string names;
  for (const std::int32_t f : why.faces) {
    // Positions that fit no name are passed over; if none is left, the base text stands alone, as
    // the longer texts make no sense without a face.
    if (f < 0 || static_cast<std::size_t>(f) >= topology.names.size()) continue;
    if (!names.empty()) names += ", ";
    names += topology.names[static_cast<std::size_t>(f)];
  }
  if (names.empty()) return base;
  switch (why.cause) {
    case ShellBlock::Hanging:
      return fmt::format(fmt::runtime(model("{} : une fois les faces ouvertes, ces faces ne tiennent plus a aucune paroi "
                                            ": {} ; les ouvrir aussi ou laisser fermee la face qui les porte",
                                            "{}: once the faces are opened, these faces hold to no wall any more: {}; "
                                            "open them too or keep the face that carries them closed")),
                         base, names);
    case ShellBlock::Curvature:
      return fmt::format(fmt::runtime(model("{} : l'epaisseur ({}) atteint le rayon de courbure de {} ; reduire "
                                            "l'epaisseur ou changer de sens",
                                            "{}: the thickness ({}) reaches the curvature radius of {}; reduce the "
                                            "thickness or flip the side")),
                         base, number_text_trimmed(thickness), names);
    case ShellBlock::Wall:
      return fmt::format(fmt::runtime(model("{} : la paroi de {} l'empeche (la coque se fait sans elle) ; ouvrir cette "
                                            "face, lui donner sa propre epaisseur ou reduire l'epaisseur",
                                            "{}: the wall of {} stops it (the shell is made without it); open that "
                                            "face, give it its own thickness or reduce the thickness")),
                         base, names);
    case ShellBlock::Unknown:
      break;
  }
  return base;
}

}  // namespace

// Shells with one common thickness first, then corrects the walls that have their own, one after
// the other. Every face reference is resolved in the original solid, so neither the openings nor
// earlier walls can shift what a later reference means.
Outcome<SharedBody> shell_body(const SharedBody& target, doc::FeatureId id, const doc::ShellFeature& r) {
  if (!target) return text_failure("aucun solide a evider", "no body to shell");
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(r.thickness > 0)) return text_failure("epaisseur nulle", "zero thickness");
  std::vector<std::int32_t> opened;
  for (const doc::FaceRef& ref : r.faces) {
    const auto face = find_face(target->topology, ref);
    if (!face) return failure(face_not_found_text(ref.name));
    opened.push_back(static_cast<std::int32_t>(*face));
  }
  // The kernel takes the direction as the sign; `r.thickness` itself stays positive for the
  // messages and the wall differences below.
  const double t = r.outward ? -r.thickness : r.thickness;
  kernel::adapter::ShellRefusal why;
  auto shelled = kernel::adapter::shell_body(target->shape, opened, t, &why);
  if (!shelled) {
    // Without faces to blame, the kernel's own error is passed on as it is.
    if (why.faces.empty()) return failure(shelled.error());
    return failure(refusal_text(target->topology, why, r.thickness, build_error_to_text(shelled.error())));
  }
  // Passing the names of the original faces lets each inner face be named after the face it lines,
  // which `apply_wall` depends on.
  auto named = make_named_body(id, std::move(*shelled), naming::Inner{target->topology.names});
  if (!named) return std::unexpected(std::move(named.error()));
  SharedBody body = share(std::move(*named));

  for (const doc::FaceThickness& wall : r.walls) {
    const auto face = find_face(target->topology, wall.face);
    if (!face) return failure(face_not_found_text(wall.face.name));
    // An opened face has no wall left, so a thickness given for it is ignored and not treated as
    // an error.
    if (std::find(opened.begin(), opened.end(), static_cast<std::int32_t>(*face)) != opened.end()) continue;
    if (!(wall.thickness > 0)) return text_failure("epaisseur nulle", "zero thickness");
    // The wall already has the common thickness, so only the difference is applied: 5 asked for in
    // a shell of 2 leaves 3 to add.
    const double d = wall.thickness - r.thickness;
    // A wall equal to the common thickness needs no offset.
    if (std::abs(d) < 1e-9) continue;
    auto walled = apply_wall(id, body, *target, *face, d, wall.face.name);
    if (!walled) return walled;
    body = std::move(*walled);
  }
  return body;
}

// Builds a slab on the side that the sign of `thickness` asks for, measured along the face
// normals. The side is judged on the first face alone, so the faces should agree on which side is
// meant.
Outcome<BodyData> thicken_faces_one_side(doc::FeatureId id, const BodyData& body,
                                         const std::vector<std::uint64_t>& faces, double thickness,
                                         const std::vector<std::string>& names) {
  const BodyTopology& topology = body.topology;
  if (faces.empty() || faces[0] >= topology.faces.size()) return text_failure("face introuvable", "face not found");
  const TopologyFace& k0 = topology.faces[faces[0]];
  const Point3 m = normalize_or_zero(k0.normal);
  // The places where the mid point of the offset face would lie on the wanted side and on the
  // other. A negative thickness swaps the two.
  const Point3 above = k0.mid_point + m * thickness, below = k0.mid_point - m * thickness;
  std::vector<std::int32_t> list;
  for (const std::uint64_t f : faces) list.push_back(static_cast<std::int32_t>(f));

  std::optional<BodyData> slab;
  // Both signs are tried and the result is measured, so nothing here depends on which side the
  // kernel calls positive.
  for (const double s : {std::abs(thickness), -std::abs(thickness)}) {
    auto made = kernel::adapter::thicken(body.shape, list, s, 0);
    if (!made) return failure(made.error());
    auto read = body_with_names(std::move(made->shape), {});
    if (!read) return std::unexpected(std::move(read.error()));
    // For a flat face at z = 0 with its normal up and thickness 2, the slab upwards has faces at 0
    // and 2: distance 0 to `above` and 2 to `below`, so it is kept. The slab downwards measures
    // the reverse and is passed over, as is a tie.
    if (nearest_point_distance(read->topology, above) < nearest_point_distance(read->topology, below)) {
      slab = std::move(*read);
      break;
    }
  }
  if (!slab) return text_failure("epaississement impossible du cote voulu", "cannot thicken on the wanted side");

  BodyTopology& out = slab->topology;
  // Numbered names first, so that the sides and the original faces of the slab have one as well;
  // the offset faces are renamed below.
  for (std::size_t i = 0; i < out.names.size(); ++i) out.names[i] = fmt::format("{}/t{}", feature_tag(id), i);
  const std::size_t n = std::min(names.size(), faces.size());
  for (std::size_t j = 0; j < n; ++j) {
    if (faces[j] >= topology.faces.size()) continue;
    const TopologyFace& f = topology.faces[faces[j]];
    // Where the mid point of the offset copy of this face is expected. The nearest slab face takes
    // the name, and if two goals pick the same face the later name replaces the earlier.
    const Point3 goal = f.mid_point + normalize_or_zero(f.normal) * thickness;
    std::optional<std::size_t> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < out.faces.size(); ++i) {
      const double d = distance(out.faces[i].mid_point, goal);
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    if (best) out.names[*best] = names[j];
  }
  return std::move(*slab);
}

// Looks for the smallest radius among the faces to tell whether the thickness explains the
// failure, and words the advice accordingly.
std::string thicken_failure_text(const BodyTopology& topology, const std::vector<std::uint64_t>& faces,
                                 double thickness, std::string_view kernel_text) {
  double r = std::numeric_limits<double>::infinity();
  const auto consider = [&](std::size_t f) {
    if (f >= topology.faces.size()) return;
    const auto& axis = topology.faces[f].axis;
    // Faces without an axis or with radius 0 set no limit, so `r` stays infinite when there is
    // nothing curved to measure.
    if (axis && axis->radius > 0 && axis->radius < r) r = axis->radius;
  };
  // An empty list stands for all the faces of the body.
  if (faces.empty()) {
    for (std::size_t f = 0; f < topology.faces.size(); ++f) consider(f);
  } else {
    for (const std::uint64_t f : faces) consider(f);
  }
  // Reaching the radius is enough, and the side does not matter: radius 3 with thickness -4
  // compares 3 to 4 and gets this text. Otherwise the crossing is only suggested as a question.
  if (std::isfinite(r) && r <= std::abs(thickness)) {
    return fmt::format(
        fmt::runtime(model("{} : l'epaisseur ({}) atteint le plus petit rayon de courbure des faces ({}) ; les faces "
                           "decalees se recoupent : reduire l'epaisseur ou changer de sens",
                           "{}: the thickness ({}) reaches the smallest curvature radius of the faces ({}); the offset "
                           "faces cross each other: reduce the thickness or flip the side")),
        kernel_text, number_text_trimmed(std::abs(thickness)), number_text_trimmed(r));
  }
  return fmt::format(fmt::runtime(model("{} (decalages des faces qui se recoupent ?) : reduire l'epaisseur, changer de "
                                        "sens ou epaissir moins de faces",
                                        "{} (offset faces crossing each other?): reduce the thickness, flip the side "
                                        "or thicken fewer faces")),
                     kernel_text);
}

}  // namespace vx::features
