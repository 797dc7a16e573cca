#pragma once
// The study record of the finite-element workspace and the built-in structural materials. Units are
// N, mm, t and s throughout, so moduli and stresses are in MPa and densities in t/mm3.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/study_records.hpp"

namespace vx::quorlax {

using SimMaterial = doc::SimMaterial;
using SupportType = doc::SupportType;  // Fixed, Displacement (three optional mm), Normal

// The ten materials offered for a study or body, in the order shown; the first is the material of a
// study that names none. A new list on every call.
std::vector<SimMaterial> builtin_sim_materials();

enum class EntityKind : std::uint8_t { Face, Edge, Vertex };

// A B-rep entity of one body of the study.
struct EntityRef {
  std::uint64_t body = 0;
  std::uint32_t id = 0;
  EntityKind kind = EntityKind::Face;
  bool operator==(const EntityRef&) const = default;
};

struct FemBody {
  std::optional<std::uint64_t> material;  // index into the study's materials
  bool operator==(const FemBody&) const = default;
};

struct FemSupport {
  std::string name;
  std::vector<EntityRef> entities;
  SupportType kind;
  bool operator==(const FemSupport&) const = default;
};

enum class FemLoadKind : std::uint8_t { Force, Pressure, Gravity };

struct FemLoad {
  std::string name;
  std::vector<EntityRef> entities;
  FemLoadKind kind = FemLoadKind::Force;
  bool per_unit = false;            // per area, length or vertex instead of a total
  std::array<double, 3> values{};   // N, MPa (first value) or mm/s2
  std::uint64_t case_index = 0;
  bool operator==(const FemLoad&) const = default;
};

enum class ContactType : std::uint8_t { Bonded, Sliding, Unilateral };

struct FemContact {
  std::string name;
  std::vector<EntityRef> a;
  std::vector<EntityRef> b;
  double tolerance = 0;  // mm
  ContactType kind = ContactType::Bonded;
  std::uint8_t master_side = 0;  // 0 automatic, 1 side a, 2 side b
  bool operator==(const FemContact&) const = default;
};

// Built empty for a number of bodies and filled by the simulation engine before the solve.
struct StudyDefinition {
  std::vector<FemBody> bodies;
  std::vector<SimMaterial> materials;
  std::vector<FemLoad> loads;
  std::vector<FemSupport> supports;
  std::vector<FemContact> contacts;
  std::vector<std::string> case_names;

  // `body_count` bodies without material and the single load case "Cas 1", whatever the language.
  explicit StudyDefinition(std::size_t body_count = 0);
  bool operator==(const StudyDefinition&) const = default;
};
using FemStudy = StudyDefinition;

}  // namespace vx::quorlax
