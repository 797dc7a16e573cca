/*
 * Builds new cages from the tool parameters or the reference sketches and joins them to the edited
 * cage. Primitives come out about the origin and go through place_created_cage, while cages made
 * from sketches follow the sketches' own points and are added as they are. Both end in
 * add_created_cage, the one function here that changes the state; the others only read it.
 */
#include "app/form/created_cages.hpp"

#include <algorithm>

#include "freeform/primitives.hpp"
#include "freeform/vec3.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using freeform::Vec3;
using freeform::operator+;
using freeform::operator-;
using freeform::operator*;
using freeform::operator/;
using freeform::operator+=;

// Null both for an empty slot and for a slot whose sketch is not in the list, so callers need one
// test. The pointer goes into state.sketches and lasts only until that list changes.
const ReferenceSketch* slot_sketch(const FormEditState& state, std::size_t slot) {
  const auto& id = state.sketch_slots[slot];
  if (!id) return nullptr;
  for (const ReferenceSketch& s : state.sketches)
    if (s.feature == *id) return &s;
  return nullptr;
}

// Both turns are proper rotations, not reflections, so faces keep their winding. On XZ the
// builder's (1, 2, 3) becomes (1, 3, -2); on YZ it becomes (3, 2, -1).
Vec3 on_plane(WorkPlane plane, const Vec3& p) {
  switch (plane) {
    case WorkPlane::XY: return p;
    case WorkPlane::XZ: return {p[0], p[2], -p[1]};
    case WorkPlane::YZ: return {p[2], p[1], -p[0]};
  }
  return p;
}

}  // namespace

Cage place_created_cage(const FormEditState& state, Cage cage) {
  for (Vec3& v : cage.vertices) v = on_plane(state.tool.work_plane, v) + state.tool.centre;
  return cage;
}

void add_created_cage(FormEditState& state, const Cage& created) {
  if (created.faces.empty()) {
    set_form_status(state, i18n::ui("Rien a creer", "Nothing to create"), StatusKind::Warn);
    return;
  }
  // Comes after the empty check so that nothing created means no undo step; run_tool tells the two
  // cases apart by the edit count.
  push_undo_snapshot(state);
  // Read before the append, when it is still the index of the first new face: with 6 faces in the
  // cage and 4 created, faces 6 to 9 are selected.
  const auto first = static_cast<std::uint32_t>(state.cage.faces.size());
  freeform::append_cage(state.cage, created);
  state.selection.clear();
  for (std::uint32_t i = 0; i < created.faces.size(); ++i) state.selection.push_back(CageElement::face(first + i));
  set_form_status(state,
                  std::string(i18n::ui("Corps cree", "Body created")) + " : " + std::to_string(created.faces.size()) +
                      " faces",
                  StatusKind::Neutral);
}

std::optional<Cage> primitive_for_tool(const FormEditState& state, FormTool tool) {
  const FormToolParameters& p = state.tool;
  namespace pr = freeform::primitive;
  freeform::CagePrimitive primitive;
  switch (tool) {
    case FormTool::Box:
      primitive = pr::Box{{p.length, p.width, p.height}, {p.length_faces, p.width_faces, p.box_height_faces}};
      break;
    case FormTool::Plane: primitive = pr::Plane{{p.length, p.width}, {p.length_faces, p.width_faces}}; break;
    case FormTool::Cylinder: primitive = pr::Cylinder{p.diameter, p.cylinder_height, p.around_faces, p.height_faces}; break;
    // A height count below 3 becomes 2, so 0, 1 and 2 all ask for the same sphere.
    case FormTool::Sphere: primitive = pr::Sphere{p.diameter, p.around_faces, p.height_faces >= 3 ? p.height_faces : 2}; break;
    case FormTool::Torus: primitive = pr::Torus{p.diameter, p.tube_diameter, p.around_faces, p.section_faces}; break;
    case FormTool::Quadball: primitive = pr::Quadball{p.diameter, p.length_faces}; break;
    default: return std::nullopt;
  }
  return freeform::primitive_cage(primitive);
}

SketchCage cage_from_sketches(const FormEditState& state, FormTool tool) {
  const FormToolParameters& p = state.tool;
  switch (tool) {
    case FormTool::Pipe:
    case FormTool::Extrude:
    case FormTool::Revolve: {
      const ReferenceSketch* s = slot_sketch(state, 0);
      if (!s) return std::string(i18n::ui("Choisissez une esquisse", "Choose a sketch"));
      // Four spans for each face along, plus the end point: 3 faces give 13 points, while 0 counts
      // as 1 and gives 5.
      const std::uint32_t k = 4 * std::max(p.along_faces, 1u) + 1;
      Cage result;
      for (const SketchPolyline& line : s->polylines) {
        const freeform::Polyline pts = freeform::resample_polyline(line.points, k, line.closed);
        Cage piece;
        if (tool == FormTool::Pipe) {
          const freeform::Polyline path = freeform::resample_polyline(line.points, k, false);
          piece = freeform::pipe_cage(path, p.diameter, p.section_faces);
        } else if (tool == FormTool::Extrude) {
          piece = freeform::extrude_cage(pts, line.closed, s->normal * p.extrude_distance, p.along_faces);
        } else {
          // Z has no axis of its own in the sketch plane and turns about the sketch's y axis, like
          // Y.
          const Vec3 direction = p.work_axis == WorkAxis::X ? s->x_axis : s->y_axis;
          piece = freeform::revolve_cage(pts, s->origin, direction, p.revolve_angle * 0.017453292519943295,
                                         p.section_faces);
        }
        freeform::append_cage(result, piece);
      }
      return result;
    }
    case FormTool::Sweep: {
      const ReferenceSketch* path = slot_sketch(state, 0);
      const ReferenceSketch* profile = slot_sketch(state, 1);
      if (!path || !profile)
        return std::string(i18n::ui("Choisissez un profil et une trajectoire", "Choose a profile and a path"));
      if (path->polylines.empty() || profile->polylines.empty()) return std::monostate{};
      const SketchPolyline& P = profile->polylines.front();
      const SketchPolyline& Q = path->polylines.front();
      const auto section = freeform::resample_polyline(P.points, std::max(p.section_faces, 3u), P.closed);
      const auto along = freeform::resample_polyline(Q.points, 4 * std::max(p.along_faces, 1u) + 1, false);
      return freeform::sweep_cage(section, P.closed, along);
    }
    case FormTool::Loft: {
      // The slots fill from 1 to 0, as choose_form_tool makes slot 1 active first, so the sketch
      // clicked first is the start section.
      const ReferenceSketch* second = slot_sketch(state, 0);
      const ReferenceSketch* first = slot_sketch(state, 1);
      if (!first || !second) return std::string(i18n::ui("Choisissez deux esquisses", "Choose two sketches"));
      if (first->polylines.empty() || second->polylines.empty()) return std::monostate{};
      const SketchPolyline& A = first->polylines.front();
      const SketchPolyline& B = second->polylines.front();
      const std::uint32_t n = std::max(p.section_faces, 3u);
      // Both sections get the same point count and the first one's closed flag, since loft_cage
      // takes a single flag for the whole list.
      const std::vector<freeform::Polyline> sections{freeform::resample_polyline(A.points, n, A.closed),
                                                     freeform::resample_polyline(B.points, n, A.closed)};
      return freeform::loft_cage(sections, A.closed, p.along_faces);
    }
    default: return std::monostate{};
  }
}

}  // namespace vx::app
