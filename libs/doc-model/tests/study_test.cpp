// Study fields and study edits, on a study shaped as the study records are (names, lists and the
// variants of supports and loads), so that the paths and names are checked whatever the stored study.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "doc-model/document/document.hpp"
#include "doc-model/document/study_fields.hpp"
#include "doc-model/edits/study_helpers.hpp"

namespace vx::doc {
namespace {

struct Fixed {};
struct Displacement {
  // An empty component is left free, while a held 0.0 is a displacement imposed as zero; the two
  // must stay distinct. Indices 0, 1 and 2 answer to x, y and z.
  std::array<std::optional<double>, 3> value{};
};
struct Force {
  Vec3 value{};
};
struct Pressure {
  double value = 0.0;
};
struct Support {
  std::string name;
  std::variant<Fixed, Displacement> kind;
};
struct Load {
  std::string name;
  std::variant<Force, Pressure> kind;
};
struct Contact {
  std::string name;
  double tolerance = 0.0;
};
struct Local {
  std::string name;
  double size = 0.0;
};
struct Material {
  std::string name;
  // Needed by the entry type below: its defaulted comparison would be deleted if the material
  // could not be compared.
  bool operator==(const Material&) const = default;
};
struct BodyMaterialEntry {
  std::vector<std::uint32_t> path;
  BodyId body;
  Material material;
  bool operator==(const BodyMaterialEntry&) const = default;
};
struct Study {
  struct {
    double size = 0.0;
    std::vector<Local> local;
  } mesh;
  std::vector<Support> supports;
  std::vector<Load> loads;
  std::vector<Contact> contacts;
  std::vector<BodyMaterialEntry> body_materials;
  struct {
    double volume_fraction = 0.3;
    double filter_radius = 0.0;
  } topology;
};

// The tests index into these lists, so order matters. "Both" is deliberately present in the local
// sizes and in the contacts, which lets the path test see which list wins.
Study sample() {
  Study s;
  s.mesh.local = {{"Fin", 0.5}, {"Both", 1.0}};
  s.contacts = {{"Both", 0.1}, {"Glue", 0.2}};
  s.supports = {{"Base", Fixed{}}, {"Slide", Displacement{{std::nullopt, 0.0, std::nullopt}}}};
  s.loads = {{"Push", Force{{1, 2, 3}}}, {"Air", Pressure{5}}};
  return s;
}

// Addresses are compared, not values: the pointer returned must lead into the study itself, so
// that a write through it changes the study. A path that leads to no number gives a null pointer.
TEST(StudyField, Paths) {
  Study s = sample();
  EXPECT_EQ(study_field(s, "mesh.size"), &s.mesh.size);
  EXPECT_EQ(study_field(s, "topology.filter_radius"), &s.topology.filter_radius);
  EXPECT_EQ(study_field(s, "Fin.size"), &s.mesh.local[0].size);
  EXPECT_EQ(study_field(s, "Glue.tolerance"), &s.contacts[1].tolerance);
  EXPECT_EQ(study_field(s, "Both.size"), &s.mesh.local[1].size);
  EXPECT_EQ(study_field(s, "Both.tolerance"), nullptr);  // the local size of that name decides
  // The component holds 0.0, so it has an address although its value is zero.
  EXPECT_EQ(study_field(s, "Slide.y"), &*std::get<Displacement>(s.supports[1].kind).value[1]);
  EXPECT_EQ(study_field(s, "Slide.x"), nullptr);  // a free component
  EXPECT_EQ(study_field(s, "Base.x"), nullptr);
  EXPECT_EQ(study_field(s, "Push.z"), &std::get<Force>(s.loads[0].kind).value[2]);
  EXPECT_EQ(study_field(s, "Push.p"), nullptr);
  EXPECT_EQ(study_field(s, "Air.p"), &std::get<Pressure>(s.loads[1].kind).value);
  EXPECT_EQ(study_field(s, "Air.x"), nullptr);
  EXPECT_EQ(study_field(s, "Nobody.size"), nullptr);
  EXPECT_EQ(study_field(s, "mesh"), nullptr);

  Simulation stored;
  EXPECT_EQ(simulation_field(stored, "Unknown.x"), nullptr);
}

// Numbers start at 1 and the first free one is taken, so with only Fixed2 present the answer is
// Fixed1, not Fixed3.
TEST(UniqueStudyItemName, AllNamedListsCount) {
  Study s;
  s.supports = {{"Fixed1", Fixed{}}, {"Fixed2", Fixed{}}};
  EXPECT_EQ(unique_study_item_name(s, "Fixed"), "Fixed3");
  s.supports = {{"Fixed2", Fixed{}}};
  EXPECT_EQ(unique_study_item_name(s, "Fixed"), "Fixed1");
  // The contacts list is empty here: Contact1 is a load and Contact2 a local size, yet both
  // numbers count as taken.
  s.loads = {{"Contact1", Pressure{}}};
  s.mesh.local = {{"Contact2", 1}};
  EXPECT_EQ(unique_study_item_name(s, "Contact"), "Contact3");
}

// Path and body together form the key, and an empty optional removes the entry. On an empty list
// that removal changes nothing.
TEST(SetBodyMaterial, OneEntryPerBodyAndPath) {
  Study s;
  const BodyId body{feature_id(3), 0};
  const std::vector<std::uint32_t> here, there{4};
  set_body_material(s, here, body, std::optional<Material>{});
  EXPECT_TRUE(s.body_materials.empty());
  set_body_material(s, here, body, std::optional<Material>{{"Acier"}});
  set_body_material(s, there, body, std::optional<Material>{{"Alu"}});
  set_body_material(s, here, BodyId{feature_id(5), 0}, std::optional<Material>{{"Bois"}});
  // Before this call the list is Acier, Alu, Bois. The old entry of the same key goes and the new
  // one is appended, giving Alu, Bois, Cuivre.
  set_body_material(s, here, body, std::optional<Material>{{"Cuivre"}});
  ASSERT_EQ(s.body_materials.size(), 3u);
  EXPECT_EQ(s.body_materials[0].material.name, "Alu");
  EXPECT_EQ(s.body_materials[2].material.name, "Cuivre");  // moved to the end
  // Only the entry under the other path goes, although Cuivre belongs to the same body; Bois and
  // Cuivre remain.
  set_body_material(s, there, body, std::optional<Material>{});
  EXPECT_EQ(s.body_materials.size(), 2u);
}

}  // namespace
}  // namespace vx::doc
