// Study parameter paths on the stored study record: whole paths first, then "<name>.<key>" split at
// the last dot, the first list holding the name deciding.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "doc-model/document/study_fields.hpp"

namespace vx::doc {
namespace {

SimSupport support(std::string name, SupportType kind) { return SimSupport{std::move(name), {}, std::move(kind)}; }
SimLoad load(std::string name, LoadType kind) { return SimLoad{std::move(name), {}, std::move(kind)}; }

Simulation study() {
  Simulation s;
  s.mesh.size = 4.0;
  s.topology.volume_fraction = 0.25;
  s.topology.filter_radius = 1.5;
  s.mesh.local = {LocalSize{"mesh", {}, 0.5}, LocalSize{"Shared", {}, 0.75}};
  s.contacts = {SimContact{"Glue", {}, {}, ContactType::Bonded, 0.01}};
  s.supports = {support("S1", support_type::Displacement{{1.0, std::nullopt, 3.0}}),
                support("Base", support_type::Fixed{})};
  s.loads = {load("topology", load_type::Force{{7, 8, 9}}), load("Shared", load_type::Force{{1, 1, 1}}),
             load("F.1", load_type::Force{{10, 20, 30}}),   load("P", load_type::Pressure{2.5}),
             load("F", load_type::Force{{4, 5, 6}}),        load("G", load_type::Gravity{{0, 0, -9.81}})};
  return s;
}

TEST(StudyParameter, PathsResolveToTheirNumber) {
  const Simulation s = study();
  struct Case {
    const char* path;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"mesh.size", 4.0},  // never the local size named "mesh"
      {"topology.volume_fraction", 0.25},
      {"topology.filter_radius", 1.5},  // never the load named "topology"
      {"topology.x", 7.0},
      {"mesh.grading", std::nullopt},  // only three whole paths exist
      {"Glue.tolerance", 0.01},
      {"Glue.size", std::nullopt},
      {"S1.x", 1.0},
      {"S1.y", std::nullopt},  // a free component
      {"S1.z", 3.0},
      {"Base.x", std::nullopt},
      {"Shared.size", 0.75},  // the local size decides, the load is not reached
      {"Shared.x", std::nullopt},
      {"F.1.x", 10.0},  // the name "F.1", the key "x"
      {"F.1.z", 30.0},
      {"F.x", 4.0},
      {"F.p", std::nullopt},
      {"P.p", 2.5},
      {"P.x", std::nullopt},
      {"G.z", -9.81},
      {"G.xx", std::nullopt},
      {"P.", std::nullopt},
      {"mesh", std::nullopt},
      {"Nobody.size", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(study_parameter_value(s, c.path), c.value) << c.path;
}

TEST(StudyParameter, WritesThroughToTheNamedNumber) {
  Simulation s = study();
  double* x = study_parameter(s, "F.1.y");
  ASSERT_NE(x, nullptr);
  *x = 42.0;
  EXPECT_EQ(std::get<load_type::Force>(s.loads[2].kind).value[1], 42.0);
  EXPECT_EQ(study_parameter_value(s, "F.1.y"), 42.0);
  EXPECT_EQ(study_parameter(s, "S1.y"), nullptr);
  EXPECT_EQ(simulation_field(s, "mesh.size"), &s.mesh.size);
}

}  // namespace
}  // namespace vx::doc
