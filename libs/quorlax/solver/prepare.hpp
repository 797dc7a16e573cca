#pragma once
// From a study and its bodies' meshes to the lists a static solve needs: prescribed values, node
// constraints (normal supports, bonded and sliding contacts), one nodal force vector per load case,
// the nodes of every support, the contact pairings and warnings; or the bodies that nothing holds.
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/core/study.hpp"
#include "quorlax/solver/contact.hpp"
#include "quorlax/solver/types.hpp"

namespace vx::quorlax {

struct PreparedContact {
  ContactPairing pairing;
  std::uint64_t contact = 0;
  ContactType kind = ContactType::Bonded;
  bool operator==(const PreparedContact&) const = default;
};

enum class PrepareWarningTag : std::uint8_t {
  SupportHoldsNothing = 0,
  LoadWithoutEffect = 1,
  MixedEntityKinds = 2,
  ContactTiesNothing = 3,
  UnmatchedContactNodes = 4,
};

struct PrepareWarning {
  PrepareWarningTag tag = PrepareWarningTag::SupportHoldsNothing;
  std::uint64_t index = 0;  // support, load or contact
  std::uint64_t unpaired = 0;
  std::uint64_t total = 0;
  bool operator==(const PrepareWarning&) const = default;
};

struct PrepareError {
  struct UnsupportedBodies {
    std::vector<std::uint64_t> bodies;
    bool operator==(const UnsupportedBodies&) const = default;
  };
  struct NoMaterial {
    std::uint64_t body = 0;
    bool operator==(const NoMaterial&) const = default;
  };
  std::variant<UnsupportedBodies, NoMaterial> value;
  bool operator==(const PrepareError&) const = default;
};

struct StaticProblem {
  std::vector<PrescribedValue> prescribed;
  std::vector<NodeConstraint> constraints;
  std::vector<std::vector<Vec3>> load_cases;
  std::vector<std::vector<std::uint32_t>> support_nodes;
  std::vector<PreparedContact> contacts;
  std::vector<PrepareWarning> warnings;
};

std::expected<StaticProblem, PrepareError> prepare_static_problem(const FemStudy& study,
                                                                  std::span<const FemMesh* const> meshes);

// The local nodes of one entity, ascending.
std::vector<std::uint32_t> entity_nodes(const FemMesh& mesh, const EntityRef& ref);

// The name of the support, load or contact ("?" when out of range) followed by the warning's text.
std::string problem_warning_text(const PrepareWarning& w, const FemStudy& study);
// The error's text with the bodies named by `body_name`.
std::string prepare_error_text(const PrepareError& e, const std::function<std::string(std::uint64_t)>& body_name);

}  // namespace vx::quorlax
