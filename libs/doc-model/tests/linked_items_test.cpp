/*
 * Tests the listing, copying and refreshing of parts and assemblies that are linked to another
 * file. Documents are built in memory and the linked files come as a map from path to document, so
 * no test reads the disk. A refresh reports whether it changed the document, so several tests run
 * it twice: the second run must find the copy equal and return false.
 */
#include "doc-model/edits/linked_items.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vx::doc {
namespace {

Part part_named(std::string name) {
  Part p;
  p.name = std::move(name);
  return p;
}

Document file_with_parts(std::vector<std::string> names) {
  Document d;
  for (auto& n : names) d.parts.push_back(part_named(n));
  return d;
}

TEST(LinkedFilePaths, DistinctPartsFirst) {
  Document d = file_with_parts({"a", "b", "c"});
  EXPECT_TRUE(linked_file_paths(d).empty());
  EXPECT_FALSE(refresh_linked_items(d, {}));
  d.parts[0].link = Link{"/x.vxtl", "a"};
  d.parts[2].link = Link{"/x.vxtl", "c"};
  d.assemblies.resize(1);
  d.assemblies[0].link = Link{"/y.vxtl", "A"};
  d.parts[1].link = Link{"/z.vxtl", "b"};
  // Parts come first, in part order, then assemblies: /z precedes /y although its link was set
  // later. /x is named by two parts but listed once.
  EXPECT_EQ(linked_file_paths(d), (std::vector<std::string>{"/x.vxtl", "/z.vxtl", "/y.vxtl"}));
}

TEST(StandalonePart, TakesTheGlobalsItLacks) {
  Document src = file_with_parts({"Bloc"});
  // The name h stands twice, and the first entry counts: the copy gets 10, not 99. The part's own
  // w of 7 hides the global 5.
  src.parameters = {{"h", "10", Unit::Length}, {"w", "5", Unit::Length}, {"h", "99", Unit::Length}};
  src.parts[0].parameters = {{"w", "7", Unit::Length}};
  const auto p = standalone_part(src, 0, "/src.vxtl");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->parameters, (std::vector<Parameter>{{"w", "7", Unit::Length}, {"h", "10", Unit::Length}}));
  EXPECT_EQ(p->link, (Link{"/src.vxtl", "Bloc"}));
  // Index 1 is one past the only part and gives no part.
  EXPECT_FALSE(standalone_part(src, 1, "/src.vxtl"));
}

TEST(RefreshLinkedItems, PartsByNameOrTheOnlyOne) {
  Document d = file_with_parts({"Mine"});
  d.parts[0].link = Link{"/one.vxtl", "Gone"};
  LinkedDocuments files;
  // No part here is called Gone, but the file holds just one, so that one is taken and the link is
  // rewritten to its name.
  files["/one.vxtl"] = file_with_parts({"Only"});
  files["/one.vxtl"].parts[0].properties.designation = "from file";
  EXPECT_TRUE(refresh_linked_items(d, files));
  EXPECT_EQ(d.parts[0].name, "Only");
  EXPECT_EQ(d.parts[0].link, (Link{"/one.vxtl", "Only"}));
  EXPECT_FALSE(refresh_linked_items(d, files));  // identical now
  // A value that never equals itself is no change once the copy holds it too.
  files["/one.vxtl"].parts[0].simulation.mesh.grading = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(refresh_linked_items(d, files));
  EXPECT_FALSE(refresh_linked_items(d, files));

  Document e = file_with_parts({"Mine"});
  e.parts[0].link = Link{"/two.vxtl", "Gone"};
  files["/two.vxtl"] = file_with_parts({"A", "B"});
  // With two parts and no matching name there is nothing to choose by, so the item stays as it
  // was.
  EXPECT_FALSE(refresh_linked_items(e, files));
  EXPECT_EQ(e.parts[0].name, "Mine");
}

TEST(RefreshLinkedItems, AssembliesShareOneCopyOfEachPart) {
  Document file = file_with_parts({"Vis", "Ecrou"});
  Assembly sub;
  sub.name = "Sous";
  sub.components = {Component{1, "v", component_source::Part{0}, {}, false}};
  Assembly top;
  top.name = "Montage";
  top.components = {Component{1, "v1", component_source::Part{0}, {}, false},
                    Component{2, "v2", component_source::Part{0}, {}, false},
                    Component{3, "s", component_source::Assembly{0}, {}, false}};
  // Sources are indexes into these lists: sub must come first for Assembly{0} in top to mean it.
  file.assemblies = {sub, top};

  Document d = file_with_parts({"Local"});
  d.assemblies.resize(1);
  d.assemblies[0].link = Link{"/lib.vxtl", "Montage"};
  const LinkedDocuments files{{"/lib.vxtl", file}};
  EXPECT_TRUE(refresh_linked_items(d, files));
  ASSERT_EQ(d.parts.size(), 2u);  // one copy of Vis for all three uses
  EXPECT_EQ(d.parts[1].link, (Link{"/lib.vxtl", "Vis"}));
  ASSERT_EQ(d.assemblies.size(), 2u);
  EXPECT_EQ(d.assemblies[0].name, "Montage");
  // Indexes are renumbered for the receiving document: Local keeps 0, so Vis moves from 0 to 1.
  // Ecrou is used by no component and is not brought in.
  EXPECT_EQ(d.assemblies[0].components[0].source, ComponentSource(component_source::Part{1}));
  EXPECT_EQ(d.assemblies[0].components[1].source, ComponentSource(component_source::Part{1}));
  // The linked assembly is filled in place at 0, and its sub-assembly is appended at 1.
  EXPECT_EQ(d.assemblies[0].components[2].source, ComponentSource(component_source::Assembly{1}));
  EXPECT_EQ(d.assemblies[1].components[0].source, ComponentSource(component_source::Part{1}));
  EXPECT_FALSE(refresh_linked_items(d, files));

  // A file whose assemblies contain each other is imported without running forever.
  file.assemblies[0].components.push_back(Component{2, "loop", component_source::Assembly{1}, {}, false});
  Document e = file_with_parts({"Local"});
  e.assemblies.resize(1);
  e.assemblies[0].link = Link{"/lib.vxtl", "Montage"};
  EXPECT_TRUE(refresh_linked_items(e, {{"/lib.vxtl", file}}));
  // Montage and Sous now hold each other, yet each is copied once.
  EXPECT_EQ(e.assemblies.size(), 2u);
}

}  // namespace
}  // namespace vx::doc
