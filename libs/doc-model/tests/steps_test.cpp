#include "doc-model/document/steps.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "doc-model/tests/doc_fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc {
namespace {

using test::document_with;
using test::three_feature_part;

std::vector<std::string> names(const Part& p) {
  std::vector<std::string> out;
  for (const auto& f : p.features) out.push_back(f.name);
  return out;
}

TEST(AddFeatureStep, AppendsBeyondTheEndAndUndoes) {
  Document d = document_with(three_feature_part());
  Step s = step::AddFeature{Index{99}, test::extrude_feature(4, "Extrusion2", 1), std::nullopt};
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_EQ(std::get<step::AddFeature>(s).index, Index{3});
  EXPECT_EQ(std::get<step::AddFeature>(s).part, Index{0});
  EXPECT_EQ(d.parts[0].features.back().name, "Extrusion2");
  revert_step(s, d);
  EXPECT_EQ(d, document_with(three_feature_part()));
  // Redo inserts at the recorded place.
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_EQ(d.parts[0].features[3].name, "Extrusion2");
}

TEST(AddFeatureStep, RefusesAFeatureBeforeWhatItUses) {
  i18n::LanguageScope en(true);
  const Document start = document_with(three_feature_part());
  const std::pair<Index, std::uint32_t> cases[] = {{0, 1u}, {3, 77u}};
  const FeatureOrderError errors[] = {edit_error::MustComeAfter{"New", "Esquisse1"},
                                      edit_error::RefersToMissing{"New", "F77"}};
  for (std::size_t k = 0; k < 2; ++k) {
    Document d = start;
    Step s = step::AddFeature{cases[k].first, test::extrude_feature(4, "New", cases[k].second), std::nullopt};
    const auto r = apply_step(s, d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), errors[k]);
    EXPECT_EQ(d, start);
  }
}

TEST(AddFeatureStep, FailsOnAPartBrokenElsewhere) {
  Part p = three_feature_part();
  std::swap(p.features[0], p.features[1]);
  Document d = document_with(p);
  Step s = step::AddFeature{std::nullopt, test::sketch_feature(4, "Esquisse2"), std::nullopt};
  EXPECT_FALSE(apply_step(s, d));
  Step r = step::RemoveFeature{feature_id(3), std::nullopt, std::nullopt};
  EXPECT_TRUE(apply_step(r, d));  // removal runs no order check
}

TEST(RemoveFeatureStep, RefusesAUsedFeature) {
  Part p = three_feature_part();
  p.features.push_back(test::extrude_feature(4, "Extrusion2", 1));
  Document d = document_with(p);
  Step s = step::RemoveFeature{feature_id(1), std::nullopt, std::nullopt};
  EXPECT_EQ(apply_step(s, d).error(), FeatureOrderError(edit_error::UsedBy{"Extrusion1, Extrusion2"}));
  EXPECT_EQ(d, document_with(p));
  Step missing = step::RemoveFeature{feature_id(8), std::nullopt, std::nullopt};
  EXPECT_EQ(apply_step(missing, d).error(), FeatureOrderError(edit_error::NotFound{}));
}

TEST(RemoveFeatureStep, DropsBindingsAndRestoresThemInOrder) {
  i18n::LanguageScope fr(false);
  Part p = three_feature_part();
  p.bindings = {{feature_id(3), "value", "r"}, {feature_id(2), "depth", "d"}, {feature_id(3), "value2", "r2"}};
  Document d = document_with(p);
  Step s = step::RemoveFeature{feature_id(3), std::nullopt, std::nullopt};
  EXPECT_EQ(step_label(s), "Supprimer");
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_EQ(step_label(s), "Supprimer Conge1");
  EXPECT_EQ(d.parts[0].bindings, (std::vector<Binding>{{feature_id(2), "depth", "d"}}));
  revert_step(s, d);
  EXPECT_EQ(d, document_with(p));
  EXPECT_EQ(step_label(s), "Supprimer");
  revert_step(s, d);  // a second revert changes nothing
  EXPECT_EQ(d, document_with(p));
}

TEST(MoveFeatureStep, ClampsChecksAndReverts) {
  Part p = three_feature_part();
  p.features.push_back(test::sketch_feature(4, "Esquisse2"));
  Document d = document_with(p);
  Step to_end = step::MoveFeature{feature_id(4), 1, std::nullopt, std::nullopt};
  ASSERT_TRUE(apply_step(to_end, d));
  EXPECT_EQ(names(d.parts[0]), (std::vector<std::string>{"Esquisse1", "Esquisse2", "Extrusion1", "Conge1"}));
  revert_step(to_end, d);
  EXPECT_EQ(d, document_with(p));

  Step beyond = step::MoveFeature{feature_id(4), 50, std::nullopt, std::nullopt};
  Step first = step::MoveFeature{feature_id(1), 0, std::nullopt, std::nullopt};
  ASSERT_TRUE(apply_step(first, d));
  ASSERT_TRUE(apply_step(beyond, d));
  EXPECT_EQ(d.parts[0].features.back().name, "Esquisse2");

  // In front of what it uses, or behind what uses it.
  for (auto [id, to] : {std::pair{2u, 0u}, std::pair{1u, 2u}}) {
    Document before = d;
    Step bad = step::MoveFeature{feature_id(id), to, std::nullopt, std::nullopt};
    EXPECT_TRUE(std::holds_alternative<edit_error::MustComeAfter>(apply_step(bad, d).error()));
    EXPECT_EQ(d, before);
  }
}

TEST(ReplaceFeatureStep, KeepsTheFirstBefore) {
  Document d = document_with(three_feature_part());
  Step s = step::ReplaceFeature{test::extrude_feature(2, "Extrusion1", 1, 25.0), std::nullopt, std::nullopt, {}};
  ASSERT_TRUE(apply_step(s, d));
  revert_step(s, d);
  EXPECT_EQ(d, document_with(three_feature_part()));
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_EQ(std::get<step::ReplaceFeature>(s).before, three_feature_part().features[1]);

  Step bad = step::ReplaceFeature{test::extrude_feature(2, "Extrusion1", 3), std::nullopt, std::nullopt, {}};
  const Document before = d;
  EXPECT_FALSE(apply_step(bad, d));
  EXPECT_EQ(d, before);
  Step none = step::ReplaceFeature{test::sketch_feature(9, "X"), std::nullopt, std::nullopt, {}};
  EXPECT_EQ(apply_step(none, d).error(), FeatureOrderError(edit_error::NotFound{}));
}

TEST(ReplacePartStep, ChecksBeforeTouching) {
  Document d = document_with(three_feature_part());
  Part broken = three_feature_part();
  std::swap(broken.features[1], broken.features[2]);
  Step bad = step::ReplacePart{broken, "Edit", std::nullopt, std::nullopt};
  EXPECT_FALSE(apply_step(bad, d));
  EXPECT_EQ(d, document_with(three_feature_part()));
  Part renamed = three_feature_part();
  renamed.name = "Bloc";
  Step s = step::ReplacePart{renamed, "Renommer", std::nullopt, std::nullopt};
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_EQ(step_label(s), "Renommer");
  revert_step(s, d);
  EXPECT_EQ(d.parts[0].name, "Part1");
}

TEST(Steps, PinTheActivePartAndRefuseMissingParts) {
  Document d = document_with(three_feature_part());
  d.parts.push_back(three_feature_part());
  d.active = 1;
  Step s = step::SetBindings{{{feature_id(2), "depth", "5"}}, std::nullopt, std::nullopt};
  ASSERT_TRUE(apply_step(s, d));
  d.active = 0;
  revert_step(s, d);
  EXPECT_TRUE(d.parts[1].bindings.empty());
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_TRUE(d.parts[0].bindings.empty());
  EXPECT_EQ(d.parts[1].bindings.size(), 1u);

  // A step read from a file may name a part that is not there.
  const Document before = d;
  std::vector<Step> foreign = {
      step::AddFeature{std::nullopt, test::sketch_feature(9, "S"), Index{7}},
      step::RemoveFeature{feature_id(1), std::nullopt, Index{7}},
      step::MoveFeature{feature_id(1), 0, std::nullopt, Index{7}},
      step::ReplaceFeature{test::sketch_feature(1, "S"), std::nullopt, Index{7}, {}},
      step::ReplacePart{Part{}, "x", std::nullopt, Index{7}},
      step::SetParameters{Scope::Part, {}, std::nullopt, Index{7}},
      step::SetBindings{{}, std::nullopt, Index{7}},
      step::SetAppearance{7, std::nullopt, std::nullopt},
      step::SetAppearances{7, {}, "x", std::nullopt},
      step::ReplaceAssembly{0, Assembly{}, "x", std::nullopt},
      step::ReplaceDrawing{1, Drawing{}, "x", std::nullopt},
  };
  for (auto& f : foreign) {
    EXPECT_FALSE(apply_step(f, d)) << f.index();
    revert_step(f, d);
    EXPECT_EQ(d, before) << f.index();
  }
}

TEST(RenameItemStep, NamesEachKindOfItemAndRefusesAMissingOne) {
  Document d = document_with(three_feature_part());
  d.assemblies.push_back(Assembly{});
  d.assemblies[0].name = "A";
  d.drawings.push_back(Drawing{});
  d.drawings[0].name = "D";
  const Document start = d;
  for (const DocumentItem item : {DocumentItem{document_item::Part{0}}, DocumentItem{document_item::Assembly{0}},
                                  DocumentItem{document_item::Drawing{0}}}) {
    Step s = step::RenameItem{item, "new", "L", std::nullopt};
    ASSERT_TRUE(apply_step(s, d));
    const std::string renamed = item.index() == 0 ? d.parts[0].name
                                : item.index() == 1 ? d.assemblies[0].name
                                                    : d.drawings[0].name;
    EXPECT_EQ(renamed, "new");
    EXPECT_TRUE(std::get<step::RenameItem>(s).before);
    EXPECT_EQ(step_label(s), "L");
    revert_step(s, d);
    EXPECT_EQ(d, start);
  }
  Step missing = step::RenameItem{document_item::Drawing{4}, "new", "L", std::nullopt};
  EXPECT_FALSE(apply_step(missing, d));
  revert_step(missing, d);
  EXPECT_EQ(d, start);
}

// A part renamed: the title blocks of its drawings that bore its name follow it, and come back with the undo;
// a title typed by the user, and a drawing of another item that happens to bear the name, keep theirs.
TEST(RenameItemStep, TitleBlocksThatBoreTheNameFollowIt) {
  Document d = document_with(three_feature_part());
  d.parts[0].name = "Part1";
  Sheet named, typed;
  named.title.title = "Part1";
  typed.title.title = "Bracket, left";
  d.drawings.push_back(Drawing("D1", drawing_source::Part{0}, DrawingStandard::Iso, {named, typed}));
  d.drawings.push_back(Drawing("D2", drawing_source::Assembly{0}, DrawingStandard::Iso, {named}));
  const Document start = d;
  Step s = step::RenameItem{document_item::Part{0}, "bracket-doc", "L", std::nullopt};
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_EQ(d.drawings[0].sheets[0].title.title, "bracket-doc");
  EXPECT_EQ(d.drawings[0].sheets[1].title.title, "Bracket, left");
  EXPECT_EQ(d.drawings[1].sheets[0].title.title, "Part1");
  revert_step(s, d);
  EXPECT_EQ(d, start);
}

TEST(SetParametersStep, ScopesAndFirstBefore) {
  Document d = new_document();
  d.parameters = {{"a", "1", Unit::Length}};
  Step global = step::SetParameters{Scope::Global, {{"a", "2", Unit::Length}}, std::nullopt, std::nullopt};
  ASSERT_TRUE(apply_step(global, d));
  EXPECT_FALSE(std::get<step::SetParameters>(global).part);
  revert_step(global, d);
  ASSERT_TRUE(apply_step(global, d));
  EXPECT_EQ(std::get<step::SetParameters>(global).before, (std::vector<Parameter>{{"a", "1", Unit::Length}}));
  Step part = step::SetParameters{Scope::Part, {{"b", "3", Unit::Scalar}}, std::nullopt, std::nullopt};
  ASSERT_TRUE(apply_step(part, d));
  EXPECT_EQ(std::get<step::SetParameters>(part).part, Index{0});
  EXPECT_EQ(d.parts[0].parameters.size(), 1u);
}

TEST(ReplaceDrawingStep, AddReplaceDelete) {
  Document d = new_document();
  Drawing a{"A", drawing_source::Part{0}, DrawingStandard::Iso, {}};
  Drawing b{"B", drawing_source::Part{0}, DrawingStandard::Asme, {}};
  Drawing c{"C", drawing_source::Part{0}, DrawingStandard::Iso, {}};
  d.drawings = {a, b, c};
  const Document start = d;

  Step add = step::ReplaceDrawing{3, Drawing{"D", {}, {}, {}}, "Ajouter", std::nullopt};
  ASSERT_TRUE(apply_step(add, d));
  EXPECT_EQ(d.drawings.size(), 4u);
  revert_step(add, d);
  EXPECT_EQ(d, start);

  Step del = step::ReplaceDrawing{1, std::nullopt, "Supprimer", std::nullopt};
  ASSERT_TRUE(apply_step(del, d));
  EXPECT_EQ(d.drawings, (std::vector<Drawing>{a, c}));
  revert_step(del, d);
  EXPECT_EQ(d, start);

  Step del_end = step::ReplaceDrawing{3, std::nullopt, "x", std::nullopt};
  EXPECT_EQ(apply_step(del_end, d).error(), FeatureOrderError(edit_error::NotFound{}));
  Step add_far = step::ReplaceDrawing{4, a, "x", std::nullopt};
  EXPECT_EQ(apply_step(add_far, d).error(), FeatureOrderError(edit_error::NotFound{}));
  EXPECT_EQ(d, start);
}

TEST(ReplaceAssemblyStep, CannotAdd) {
  Document d = new_document();
  Step s = step::ReplaceAssembly{0, Assembly{}, "x", std::nullopt};
  EXPECT_EQ(apply_step(s, d).error(), FeatureOrderError(edit_error::NotFound{}));
  d.assemblies.emplace_back().name = "Old";
  ASSERT_TRUE(apply_step(s, d));
  revert_step(s, d);
  EXPECT_EQ(d.assemblies[0].name, "Old");
}

TEST(DocumentSteps, AppearanceRenderAndWholeDocument) {
  Document d = new_document();
  d.parts[0].appearance = Appearance{};
  Step clear = step::SetAppearance{0, std::nullopt, std::nullopt};
  ASSERT_TRUE(apply_step(clear, d));
  EXPECT_FALSE(d.parts[0].appearance);
  revert_step(clear, d);
  EXPECT_TRUE(d.parts[0].appearance);
  ASSERT_TRUE(apply_step(clear, d));
  EXPECT_EQ(std::get<step::SetAppearance>(clear).before, std::optional<std::optional<Appearance>>(Appearance{}));

  Document bare = new_document();
  Step none = step::SetAppearance{0, Appearance{}, std::nullopt};
  ASSERT_TRUE(apply_step(none, bare));
  ASSERT_TRUE(std::get<step::SetAppearance>(none).before.has_value());  // recorded as none
  revert_step(none, bare);
  EXPECT_FALSE(bare.parts[0].appearance);
  {
    i18n::LanguageScope en(true);
    EXPECT_EQ(step_label(clear), "Default appearance");
  }
  Appearance brass;
  brass.name = "Laiton";
  const Step named = step::SetAppearance{0, brass, std::nullopt};
  {
    i18n::LanguageScope fr(false);
    EXPECT_EQ(step_label(clear), "Apparence par defaut");
    EXPECT_EQ(step_label(named), "Apparence : Laiton");
  }
  {
    i18n::LanguageScope en(true);
    EXPECT_EQ(step_label(named), "Appearance: Laiton");
  }

  Document three = new_document();
  three.parts.resize(3);
  Step far = step::SetAppearances{3, {}, "x", std::nullopt};
  EXPECT_EQ(apply_step(far, three).error(), FeatureOrderError(edit_error::NotFound{}));
  EXPECT_FALSE(std::get<step::SetAppearances>(far).before);

  Document other = document_with(three_feature_part());
  other.parts.push_back(Part{});
  other.active = 1;
  other.render.passes = 12;
  other.parameters = {{"g", "1", Unit::Scalar}};
  Document mine = new_document();
  Step replace = step::ReplaceDocument{other, "Ouvrir", std::nullopt};
  ASSERT_TRUE(apply_step(replace, mine));
  EXPECT_EQ(mine, other);
  revert_step(replace, mine);
  EXPECT_EQ(mine, new_document());
}

TEST(StepLabels, FollowTheLanguageOfTheMoment) {
  const Step add = step::AddFeature{std::nullopt, test::sketch_feature(1, "Esquisse1"), std::nullopt};
  const Step edit = step::ReplaceFeature{test::sketch_feature(1, "Esquisse1"), std::nullopt, std::nullopt, {}};
  const Step move = step::MoveFeature{};
  const Step params = step::SetParameters{};
  const Step bindings = step::SetBindings{};
  const Step render = step::SetRender{RenderSettings{}, "Rendu", std::nullopt};
  {
    i18n::LanguageScope fr(false);
    EXPECT_EQ(step_label(add), "Ajouter Esquisse1");
    EXPECT_EQ(step_label(edit), "Modifier Esquisse1");
    EXPECT_EQ(step_label(move), "Deplacer");
    EXPECT_EQ(step_label(params), "Modifier les parametres");
    EXPECT_EQ(step_label(bindings), "Modifier les expressions");
    EXPECT_EQ(step_label(render), "Rendu");
  }
  i18n::LanguageScope en(true);
  EXPECT_EQ(step_label(add), "Add Esquisse1");
  EXPECT_EQ(step_label(edit), "Edit Esquisse1");
  EXPECT_EQ(step_label(move), "Move");
  EXPECT_EQ(step_label(params), "Edit parameters");
  EXPECT_EQ(step_label(bindings), "Edit expressions");
  EXPECT_EQ(step_label(render), "Rendu");
}

TEST(StepLabels, AreInterfaceTextsInTheWindowsLanguage) {
  const Step add = step::AddFeature{std::nullopt, test::sketch_feature(1, "Esquisse1"), std::nullopt};
  const Step clear = step::SetAppearance{};
  i18n::LanguageScope restore(false);
  i18n::UI_ENGLISH.store(1);  // the window in English, the model's texts in French
  EXPECT_EQ(step_label(add), "Add Esquisse1");
  EXPECT_EQ(step_label(step::MoveFeature{}), "Move");
  EXPECT_EQ(step_label(clear), "Default appearance");
  i18n::UI_ENGLISH.store(0);
  i18n::MODEL_ENGLISH.store(1);
  EXPECT_EQ(step_label(add), "Ajouter Esquisse1");
  EXPECT_EQ(step_label(step::RemoveFeature{}), "Supprimer");
}

}  // namespace
}  // namespace vx::doc

namespace vx::doc {
namespace {

// A whole-document edit keeps only the entries it changed, and undo and redo give back each side
// exactly, whether lists grow, shrink or change in place.
TEST(ChangeDocumentStep, HoldsOnlyWhatChangedAndUndoesExactly) {
  Document start = document_with(three_feature_part());
  start.parts.push_back(three_feature_part());
  start.parts[1].name = "Part2";
  start.assemblies.push_back(Assembly{});
  start.assemblies[0].name = "Assemblage1";
  struct Case {
    const char* name;
    void (*edit)(Document&);
    std::size_t parts_held;  // entries the step's `after` holds
  };
  const Case cases[] = {
      {"part added", [](Document& d) { d.parts.push_back(Part{}); d.active = 2; }, 1},
      {"part renamed", [](Document& d) { d.parts[1].name = "Autre"; }, 1},
      {"first part removed", [](Document& d) { d.parts.erase(d.parts.begin()); d.active = 0; }, 1},
      {"assembly added, parameters set",
       [](Document& d) {
         d.assemblies.push_back(Assembly{});
         d.parameters = {{"g", "1", Unit::Scalar}};
       },
       0},
      {"render changed, drawing removed", [](Document& d) { d.render.passes = 7; }, 0},
      {"nothing", [](Document&) {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document after = start;
    c.edit(after);
    Document d = start;
    Step s = document_change(d, after, "Changer");
    EXPECT_EQ(std::get<step::ChangeDocument>(s).after.parts.size(), c.parts_held);
    EXPECT_EQ(step_label(s), "Changer");
    ASSERT_TRUE(apply_step(s, d));
    EXPECT_EQ(d, after);
    revert_step(s, d);
    EXPECT_EQ(d, start);
    ASSERT_TRUE(apply_step(s, d));
    EXPECT_EQ(d, after);
  }
}

// A change made for one document cannot grow another's lists with holes in them.
TEST(ChangeDocumentStep, RefusesNewPositionsItDoesNotWrite) {
  Document one = new_document();
  Document three = new_document();
  three.parts.resize(3);
  Step grow = document_change(one, three, "x");
  Document empty = new_document();
  empty.parts.clear();
  EXPECT_EQ(apply_step(grow, empty).error(), FeatureOrderError(edit_error::NotFound{}));
  EXPECT_TRUE(empty.parts.empty());
}

TEST(SetPartPropertiesStep, ChangesThePropertiesOnly) {
  Document d = document_with(three_feature_part());
  const Document start = d;
  Step s = step::SetPartProperties{0, PartProperties{"Support", "R-12", "", ""}, std::nullopt};
  ASSERT_TRUE(apply_step(s, d));
  EXPECT_EQ(d.parts[0].properties.designation, "Support");
  EXPECT_EQ(d.parts[0].features, start.parts[0].features);
  revert_step(s, d);
  EXPECT_EQ(d, start);
  Step far = step::SetPartProperties{4, {}, std::nullopt};
  EXPECT_EQ(apply_step(far, d).error(), FeatureOrderError(edit_error::NotFound{}));
}

}  // namespace
}  // namespace vx::doc
