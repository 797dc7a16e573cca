/*
 * Covers two tasks around components: detecting and breaking links to other documents, and reading
 * component ids from JSON. The link tests build small part and assembly lists in memory, where a
 * component source is an index into one of them. Breaking changes those lists in place and returns
 * two counts: links cleared on parts and assemblies, then sources cleared on external references.
 * The id tests check both the values read and the exact error texts.
 */
#include "doc-model/edits/component_links.hpp"

#include <gtest/gtest.h>

#include "pennox/i18n/text.hpp"

using namespace vx::doc;

namespace {

// With a source the edge counts as an external reference to break; without one there is nothing to
// clear.
ExternalEdge edge(bool with_source) {
  ExternalEdge e;
  if (with_source) e.source = MateRef{{ComponentId{1}}, mate_element::Datum{FeatureId{1}}};
  return e;
}

Feature external_construction(bool with_source) {
  ExternalRef r;
  if (with_source) r.source = MateRef{{ComponentId{1}}, mate_element::Datum{FeatureId{1}}};
  return Feature{FeatureId{1}, "X", false, feature_kind::Construction{construction::External{r}}, std::nullopt};
}

// Wraps each given source in a segment link of one sketch, in order, so tests can find a link
// again by its index.
Feature sketch_with(std::vector<LinkSource> sources) {
  SketchFeature s;
  for (auto& src : sources) s.links.push_back(SketchLink{std::move(src), LinkShape::Segment});
  return Feature{FeatureId{2}, "S", false, feature_kind::Sketch{std::move(s)}, std::nullopt};
}

Part linked_part() {
  Part p;
  p.link = Link{"a.vxd", "P"};
  return p;
}

// Every component gets id 1, as the link tests reach components through their sources and not
// through their ids.
Assembly assembly_of(std::vector<ComponentSource> sources, bool linked) {
  Assembly a;
  for (auto& s : sources) a.components.push_back(Component{ComponentId{1}, "C", s, {}, false});
  if (linked) a.link = Link{"b.vxd", "A"};
  return a;
}

}  // namespace

TEST(ComponentLinks, PartLinksAndConstructionReferences) {
  Part p = linked_part();
  p.features = {external_construction(true), external_construction(false)};
  std::vector<Part> parts{p};
  std::vector<Assembly> assemblies;
  const ComponentSource src = component_source::Part{0};
  EXPECT_TRUE(source_is_linked(parts, assemblies, src, 0));
  // One part link and one construction source; the second construction has no source and is not
  // counted.
  EXPECT_EQ(break_source_links(parts, assemblies, src, 0), (BrokenLinks{1, 1}));
  EXPECT_FALSE(parts[0].link);
  EXPECT_FALSE(source_is_linked(parts, assemblies, src, 0));
  // An index past the list is harmless: nothing is counted, and the source is reported as not
  // linked.
  EXPECT_EQ(break_source_links(parts, assemblies, component_source::Part{1}, 0), (BrokenLinks{}));
  EXPECT_FALSE(source_is_linked(parts, assemblies, component_source::Part{1}, 0));
}

TEST(ComponentLinks, SketchLinksOneCrossingLevel) {
  link_source::Crossing crossing{LinkSource{link_source::External{edge(true)}}, {}};
  // An external edge two crossings down, one level deeper than the breaking goes.
  link_source::Crossing deep{LinkSource{link_source::Crossing{LinkSource{link_source::External{edge(true)}}, {}}}, {}};
  Part p;
  p.features = {sketch_with({link_source::External{edge(true)}, crossing, deep})};
  std::vector<Part> parts{p};
  std::vector<Assembly> assemblies;
  // External references inside a sketch do not make the part linked; it has no link of its own.
  EXPECT_FALSE(source_is_linked(parts, assemblies, component_source::Part{0}, 0));
  // The two are the direct edge and the one inside the single crossing.
  EXPECT_EQ(break_source_links(parts, assemblies, component_source::Part{0}, 0), (BrokenLinks{0, 2}));
  const auto& links = std::get<feature_kind::Sketch>(parts[0].features[0].kind).value.links;
  const auto& left = std::get<link_source::Crossing>(links[2].source);
  const auto& inner = std::get<link_source::Crossing>(*left.source);
  EXPECT_TRUE(std::get<link_source::External>(*inner.source).value.source);  // untouched
}

TEST(ComponentLinks, AssembliesAndDepthLimit) {
  std::vector<Part> parts{linked_part()};
  // Both components use the same part, so its link is cleared and counted once. The assembly has
  // no link itself and is reported as linked because of that part.
  std::vector<Assembly> assemblies{assembly_of({component_source::Part{0}, component_source::Part{0}}, false)};
  EXPECT_TRUE(source_is_linked(parts, assemblies, component_source::Assembly{0}, 0));
  EXPECT_EQ(break_source_links(parts, assemblies, component_source::Assembly{0}, 0), (BrokenLinks{1, 0}));

  // 17 nested linked assemblies: depths 0 to 15 are cleared, the 17th keeps its link.
  std::vector<Part> none;
  std::vector<Assembly> chain;
  // Each assembly contains the next one by index; the last has no components and ends the chain.
  for (std::size_t i = 0; i < 17; ++i)
    chain.push_back(i + 1 < 17 ? assembly_of({component_source::Assembly{i + 1}}, true) : assembly_of({}, true));
  EXPECT_EQ(break_source_links(none, chain, component_source::Assembly{0}, 0), (BrokenLinks{16, 0}));
  EXPECT_TRUE(chain[16].link);
  EXPECT_FALSE(chain[15].link);
  // The last assembly is still linked, but it sits at depth 16, beyond what the search visits, so
  // the answer is no.
  EXPECT_FALSE(source_is_linked(none, chain, component_source::Assembly{0}, 0));
  EXPECT_EQ(break_source_links(none, chain, component_source::Assembly{17}, 0), (BrokenLinks{}));
}

TEST(ComponentLinks, ComponentPathSteps) {
  // Calls the reader until it reports the end and joins the ids, so [3, 5] gives "3;5;". The loop
  // itself does not move pos; the reader advances it. On an error, the ids gathered so far are
  // dropped and only the message is returned.
  auto ids = [](const char* text) {
    auto arr = vx::record::Json::parse(text);
    std::vector<vx::record::Json> elements(arr.begin(), arr.end());
    std::size_t pos = 0;
    std::string out;
    for (;;) {
      auto step = next_component_id(elements, pos, "path");
      if (step.kind == ComponentPathStep::Kind::End) return out;
      if (step.kind == ComponentPathStep::Kind::Error) return step.error;
      out += std::to_string(step.id) + ";";
    }
  };
  EXPECT_EQ(ids("[3, 5]"), "3;5;");
  EXPECT_EQ(ids("[]"), "");
  // The largest id that fits in 32 bits is still accepted.
  EXPECT_EQ(ids("[4294967295]"), "4294967295;");
  // A number written as 2.0 is refused although its value is whole: an id must be a JSON integer.
  for (const char* bad : {"[3, -1]", "[3, 2.0]", R"([3, "5"])", "[null]"})
    EXPECT_EQ(ids(bad), "path : identifiants de composants attendus") << bad;
  // Cut to 32 bits, 2^32 + 1 would name component 1.
  EXPECT_EQ(ids("[4294967297]"), "identifiant de composant invalide : 4294967297");
}

// One bad element makes the whole list fail, even after valid ids such as the leading 3.
TEST(ComponentLinks, ComponentIdLists) {
  const auto list = [](const char* text, const char* name) {
    return component_id_list(vx::record::Json::parse(text), name);
  };
  EXPECT_EQ(*list("[3, 7]", "component"), (std::vector<std::uint32_t>{3, 7}));
  EXPECT_TRUE(list("[]", "component")->empty());
  struct Case {
    const char* array;
    const char* name;
    const char* fr;
    const char* en;
  };
  // The message for a wrong kind of element is the same in both languages; the one for a number
  // beyond 32 bits is translated. 4294967296 is 2^32, the first value too large.
  const std::vector<Case> cases = {
      {R"([3, "7"])", "component", "component : identifiants de composants attendus",
       "component : identifiants de composants attendus"},
      {"[3, -1]", "component", "component : identifiants de composants attendus",
       "component : identifiants de composants attendus"},
      {"[3, 7.5]", "component_b", "component_b : identifiants de composants attendus",
       "component_b : identifiants de composants attendus"},
      {"[3, [7]]", "component", "component : identifiants de composants attendus",
       "component : identifiants de composants attendus"},
      {"[3, 4294967296]", "component", "identifiant de composant invalide : 4294967296",
       "invalid component id: 4294967296"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      vx::i18n::LanguageScope scope(english);
      const auto got = list(c.array, c.name);
      // Asserted before the error is read, since a successful result has no error to compare.
      ASSERT_FALSE(got) << c.array;
      EXPECT_EQ(got.error(), english ? c.en : c.fr);
    }
  }
}
