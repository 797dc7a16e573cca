#pragma once
// The simulation study of a part or assembly: mesh settings, material, supports, loads, contacts,
// materials of single bodies and the settings of the topology optimisation.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/out_of_line_members.hpp"

namespace vx::doc {

// Component ids from the study's assembly down to the part holding a face or body; empty for the
// study's own part.
using ComponentPath = std::vector<ComponentId>;

enum class ElementOrder { Linear, Quadratic };

// One face of a body; in JSON the face reference's keys stand beside `path`.
struct SimFace {
  ComponentPath path;
  FaceRef face;
  bool operator==(const SimFace&) const = default;
};

struct LocalSize {
  std::string name;
  std::vector<SimFace> faces;
  double size = 0.0;
  bool operator==(const LocalSize&) const = default;
};

struct SimMesh {
  ElementOrder order = ElementOrder::Quadratic;
  double size = 0.0;  // global element size; 0 lets the mesher choose
  double grading = 0.3;
  double curvature = 2.0;
  double thin_layers = 1.0;
  std::vector<LocalSize> local;
  bool operator==(const SimMesh&) const = default;
};

struct SimMaterial {
  std::string name;
  double e = 0.0;   // Young's modulus
  double nu = 0.0;  // Poisson's ratio
  double density = 0.0;
  double fy = 0.0;  // yield strength
  bool operator==(const SimMaterial&) const = default;
};

namespace support_type {
struct Fixed {
  bool operator==(const Fixed&) const = default;
};
// Prescribed x, y, z displacement; an absent component is free.
struct Displacement {
  std::array<std::optional<double>, 3> value{};
  bool operator==(const Displacement&) const = default;
};
struct Normal {
  bool operator==(const Normal&) const = default;
};
}  // namespace support_type
using SupportType = std::variant<support_type::Fixed, support_type::Displacement, support_type::Normal>;

namespace load_type {
struct Force {
  Vec3 value{};
  bool operator==(const Force&) const = default;
};
struct Pressure {
  double value = 0.0;
  bool operator==(const Pressure&) const = default;
};
struct Gravity {
  Vec3 value{};
  bool operator==(const Gravity&) const = default;
};
}  // namespace load_type
using LoadType = std::variant<load_type::Force, load_type::Pressure, load_type::Gravity>;

enum class ContactType { Bonded, Sliding, Unilateral };

struct SimSupport {
  std::string name;
  std::vector<SimFace> faces;
  SupportType kind;
  bool operator==(const SimSupport&) const = default;
};

struct SimLoad {
  std::string name;
  std::vector<SimFace> faces;
  LoadType kind;
  bool operator==(const SimLoad&) const = default;
};

struct SimContact {
  std::string name;
  std::vector<SimFace> a;
  std::vector<SimFace> b;
  ContactType kind = ContactType::Bonded;
  double tolerance = 0.0;
  bool operator==(const SimContact&) const = default;
};

struct BodyMaterial {
  ComponentPath path;
  BodyId body;
  SimMaterial material;
  bool operator==(const BodyMaterial&) const = default;
};

struct StudyBody {
  ComponentPath path;
  BodyId body;
  bool operator==(const StudyBody&) const = default;
};

struct Topology {
  double volume_fraction = 0.3;
  double filter_radius = 0.0;
  Index max_iterations = 60;
  double threshold = 0.5;
  bool keep_conditions = true;
  std::vector<SimFace> kept_faces;
  double kept_depth = 0.0;
  std::vector<StudyBody> fixed;
  double patch_size = 0.0;
  bool operator==(const Topology&) const = default;
};

struct Simulation {
  SimMesh mesh;
  std::optional<SimMaterial> material;
  std::vector<SimSupport> supports;
  std::vector<SimLoad> loads;
  std::vector<SimContact> contacts;
  std::vector<BodyMaterial> body_materials;
  Topology topology;

  // Compiled once, in simulation_members.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(Simulation)
};

// List comparisons: same length and equal elements in order; numbers compare as floating point (a NaN
// is never equal, 0 equals -0), absent displacement components equal only absent ones.
inline bool sim_faces_equal(const std::vector<SimFace>& a, const std::vector<SimFace>& b) { return a == b; }
inline bool local_sizes_equal(const std::vector<LocalSize>& a, const std::vector<LocalSize>& b) { return a == b; }
inline bool sim_supports_equal(const std::vector<SimSupport>& a, const std::vector<SimSupport>& b) { return a == b; }
inline bool sim_loads_equal(const std::vector<SimLoad>& a, const std::vector<SimLoad>& b) { return a == b; }
inline bool sim_contacts_equal(const std::vector<SimContact>& a, const std::vector<SimContact>& b) { return a == b; }
inline bool body_materials_equal(const std::vector<BodyMaterial>& a, const std::vector<BodyMaterial>& b) {
  return a == b;
}
inline bool study_bodies_equal(const std::vector<StudyBody>& a, const std::vector<StudyBody>& b) { return a == b; }

// True when the study holds nothing but the values of a new study (a NaN anywhere makes it differ):
// the part and assembly writers then leave the study out.
inline bool simulation_is_default(const Simulation& s) { return s == Simulation{}; }
// The same for the topology settings alone (numbers compared exactly): the study writer then leaves
// them out.
inline bool topology_is_default(const Topology& t) { return t == Topology{}; }

}  // namespace vx::doc

VX_UNIT_ENUM(vx::doc::ElementOrder, Linear, Quadratic)
VX_RECORD_WITH(vx::doc::SimFace, (vx::record::RecordOptions{.object_only = true}),
               VX_F(path, vx::record::def(), vx::record::skip_if_empty()), VX_F(face, vx::record::flatten()))
VX_RECORD(vx::doc::LocalSize, VX_F(name), VX_F(faces), VX_F(size))
VX_RECORD(vx::doc::SimMesh, VX_F(order, vx::record::def()), VX_F(size, vx::record::def()),
          VX_F(grading, vx::record::def()), VX_F(curvature, vx::record::def()), VX_F(thin_layers, vx::record::def()),
          VX_F(local, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::SimMaterial, VX_F(name), VX_F(e), VX_F(nu), VX_F(density), VX_F(fy))
VX_ENUM(vx::doc::SupportType, VX_UNIT(vx::doc::support_type::Fixed),
        VX_NEWTYPE(vx::doc::support_type::Displacement, value), VX_UNIT(vx::doc::support_type::Normal))
VX_ENUM(vx::doc::LoadType, VX_NEWTYPE(vx::doc::load_type::Force, value),
        VX_NEWTYPE(vx::doc::load_type::Pressure, value), VX_NEWTYPE(vx::doc::load_type::Gravity, value))
VX_UNIT_ENUM(vx::doc::ContactType, Bonded, Sliding, Unilateral)
VX_RECORD(vx::doc::SimSupport, VX_F(name), VX_F(faces), VX_F(kind))
VX_RECORD(vx::doc::SimLoad, VX_F(name), VX_F(faces), VX_F(kind))
VX_RECORD(vx::doc::SimContact, VX_F(name), VX_F(a), VX_F(b), VX_F(kind), VX_F(tolerance))
VX_RECORD(vx::doc::BodyMaterial, VX_F(path, vx::record::def(), vx::record::skip_if_empty()), VX_F(body), VX_F(material))
VX_RECORD(vx::doc::StudyBody, VX_F(path, vx::record::def(), vx::record::skip_if_empty()), VX_F(body))
VX_RECORD(vx::doc::Topology, VX_F(volume_fraction, vx::record::def()), VX_F(filter_radius, vx::record::def()),
          VX_F(max_iterations, vx::record::def()), VX_F(threshold, vx::record::def()),
          VX_F(keep_conditions, vx::record::def()), VX_F(kept_faces, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(kept_depth, vx::record::def()), VX_F(fixed, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(patch_size, vx::record::def()))
VX_RECORD(vx::doc::Simulation, VX_F(mesh, vx::record::def()), VX_F(material, vx::record::def()),
          VX_F(supports, vx::record::def()), VX_F(loads, vx::record::def()),
          VX_F(contacts, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(body_materials, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(topology, vx::record::def(), vx::record::skip_if(&vx::doc::topology_is_default)))

// Compiled once, in study_records.cpp.
VX_RECORD_EXTERN(vx::doc::SimFace)
VX_RECORD_EXTERN(vx::doc::LocalSize)
VX_RECORD_EXTERN(vx::doc::SimMesh)
VX_RECORD_EXTERN(vx::doc::SimMaterial)
VX_RECORD_EXTERN(vx::doc::SupportType)
VX_RECORD_EXTERN(vx::doc::LoadType)
VX_RECORD_EXTERN(vx::doc::SimSupport)
VX_RECORD_EXTERN(vx::doc::SimLoad)
VX_RECORD_EXTERN(vx::doc::SimContact)
VX_RECORD_EXTERN(vx::doc::BodyMaterial)
VX_RECORD_EXTERN(vx::doc::StudyBody)
VX_RECORD_EXTERN(vx::doc::Topology)
VX_RECORD_EXTERN(vx::doc::Simulation)
