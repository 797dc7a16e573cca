#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/browser/browser_action.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/browser/browser_texts.hpp"
#include "app/browser/command_active.hpp"
#include "app/browser/parameter_rows.hpp"
#include "app/browser/row_clicks.hpp"
#include "app/browser/row_menus.hpp"
#include "app/browser/surface_table.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/hidden_bodies.hpp"
#include "app/frame/upkeep.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/session_state.hpp"
#include "app/log/operation_log.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/start/app_start.hpp"
#include "app/state/form_state.hpp"
#include "app/timeline/timeline.hpp"
#include "app/view/part_table.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "render/picking.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
namespace ba = browser_action;

// A plate (Sketch1 used by Extrude2) and a second part.
AppState plate_state() {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  d.parts[0].name = "Plate";
  doc::Part other;
  other.name = "Lid";
  d.parts.push_back(std::move(other));
  return init_app_state(doc::Settings{}, std::move(d));
}

const doc::Feature& feature(const AppState& app, std::uint32_t id) {
  return *doc::find_feature(app.document->parts[0], doc::FeatureId{id});
}

std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

TEST(BrowserActions, WordsFollowTheVariantsAndTheFrameByFrameOnesStayOutOfTheLog) {
  const std::vector<std::pair<BrowserAction, std::string>> cases = {
      {ba::Flip{"p0"}, "Flip(p0)"},
      {ba::Select{doc::FeatureId{3}}, "Select(3)"},
      {ba::ToggleSolid{0, {doc::FeatureId{2}, 1}}, "ToggleSolid(0, 2:1)"},
      {ba::TogglePlane{doc::BasePlane::XZ}, "TogglePlane(XZ)"},
      {ba::SelectPath{{doc::ComponentId{4}, doc::ComponentId{7}}}, "SelectPath(4.7)"},
      {ba::ToggleComponent{}, "ToggleComponent()"},
      {ba::RevealedBody{}, "RevealedBody(none)"},
      {ba::ChooseAxis{doc::BaseAxis::Z}, "ChooseAxis(Z)"},
  };
  for (const auto& [action, text] : cases) EXPECT_EQ(action_text(action), text);
  // Every variant has its own word, the last one included.
  EXPECT_EQ(action_word(BrowserAction{ba::ToggleComponent{}}), "ToggleComponent");
  EXPECT_EQ(action_word(BrowserAction{ba::ChooseAxis{}}), "ChooseAxis");
  EXPECT_EQ(action_word(BrowserAction{ba::OpenPart{}}), "OpenPart");
  EXPECT_EQ(std::variant_size_v<BrowserAction>, 31u);
  for (const BrowserAction& quiet : {BrowserAction{ba::Flip{}}, BrowserAction{ba::Coloring{}},
                                     BrowserAction{ba::Revealed{}}, BrowserAction{ba::RevealedBody{}}})
    EXPECT_FALSE(action_logged(quiet)) << action_word(quiet);
  EXPECT_TRUE(action_logged(ba::Select{}));
  EXPECT_TRUE(action_logged(ba::CommitRename{}));

  i18n::LanguageScope english(true);
  AppState app = plate_state();
  const std::size_t before = operation_log_entries().size();
  const std::vector<BrowserAction> list = {ba::Flip{"p0"}, ba::Select{doc::FeatureId{2}}, ba::Coloring{}};
  apply_browser_actions(app, list);
  const auto entries = operation_log_entries();
  ASSERT_EQ(entries.size(), before + 1);
  EXPECT_EQ(entries.back().text, "Browser : Select(2)");
}

TEST(BrowserActions, RowsAreTheSameByTheFieldsOfTheirKind) {
  using K = TreeItem::Kind;
  struct Case {
    TreeItem a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {{K::Feature, 3, 0, 9, 9}, {K::Feature, 3, 0, 1, 1}, true},  // key and sub do not name a feature
      {{K::Feature, 3, 0}, {K::Feature, 3, 1}, false},
      {{K::Solid, 1, 0, 2, 1}, {K::Solid, 9, 0, 2, 1}, true},  // a solid is named by its body id
      {{K::Solid, 0, 0, 2, 1}, {K::Solid, 0, 0, 2, 0}, false},
      {{K::Surface, 0, 0, 7, 3}, {K::Surface, 5, 0, 7, 0}, true},
      {{K::Part, 1, 2}, {K::Part, 8, 2}, true},
      {{K::Part, 1, 2}, {K::Assembly, 1, 2}, false},
      {{K::Component, 4, 1}, {K::Component, 4, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_row(c.a, c.b), c.same) << static_cast<int>(c.a.kind);
}

TEST(BrowserRename, CasesOfTheInPlaceRename) {
  i18n::LanguageScope english(true);
  using K = TreeItem::Kind;
  struct Case {
    const char* name;
    TreeItem item;
    std::string text;
    std::size_t steps;
    std::string status;
    std::function<std::string(const AppState&)> result;
  };
  const auto sketch_name = [](const AppState& a) { return feature(a, 1).name; };
  const auto part_name = [](const AppState& a) { return a.document->parts[0].name; };
  const std::vector<Case> cases = {
      {"a feature of the active part", {K::Feature, 1, 0}, "Profile", 1, "", sketch_name},
      {"its own name with spaces around", {K::Feature, 1, 0}, "  Sketch1 \t", 0, "", sketch_name},
      {"nothing but spaces", {K::Feature, 1, 0}, "   ", 0, "", sketch_name},
      {"another feature's name", {K::Feature, 1, 0}, "Extrude2", 0, "Name already used : Extrude2", sketch_name},
      {"a feature that is gone", {K::Feature, 42, 0}, "X", 0, "", sketch_name},
      {"the part", {K::Part, 0, 0}, " Bracket ", 1, "", part_name},
      {"the other part's name", {K::Part, 0, 0}, "Lid", 0, "Name already used : Lid", part_name},
      {"a part that is gone", {K::Part, 0, 9}, "Bracket", 0, "", part_name},
  };
  const std::vector<std::string> expected = {"Profile", "Sketch1", "Sketch1", "Sketch1",
                                             "Sketch1", "Bracket", "Plate",   "Plate"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    AppState app = plate_state();
    app.status = {};
    apply_browser_actions(app, std::vector<BrowserAction>{ba::StartRename{"old", c.item}});
    EXPECT_TRUE(app.browser->rename_focus) << c.name;
    app.browser->rename_text = c.text;  // what the field typed
    apply_browser_actions(app, std::vector<BrowserAction>{ba::CommitRename{}});
    EXPECT_FALSE(app.browser->rename.has_value()) << c.name;  // idle again, refused or not
    EXPECT_EQ(app.journal->done.size(), c.steps) << c.name;
    EXPECT_EQ(status_text(app), c.status) << c.name;
    EXPECT_EQ(c.result(app), expected[i]) << c.name;
  }
}

TEST(BrowserRename, TheActivePartsFeatureIsAFeatureEditAndAnythingElseADocumentStep) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  *app.browser = {};
  app.browser->rename = TreeItem{TreeItem::Kind::Feature, 2, 0};
  app.browser->rename_document = app.document_key;
  app.browser->rename_text = "Body";
  commit_rename(app);
  ASSERT_EQ(app.journal->done.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<doc::step::ReplaceFeature>(app.journal->done.back()));

  app.browser->rename = TreeItem{TreeItem::Kind::Part, 0, 1};
  app.browser->rename_text = "Cover";
  commit_rename(app);
  ASSERT_EQ(app.journal->done.size(), 2u);
  ASSERT_TRUE(std::holds_alternative<doc::step::RenameItem>(app.journal->done.back()));
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Rename Lid -> Cover");
  EXPECT_EQ(app.document->parts[1].name, "Cover");

  // A cancelled rename changes nothing, and a commit without a target neither.
  apply_browser_actions(app, std::vector<BrowserAction>{ba::StartRename{"Cover", {TreeItem::Kind::Part, 0, 1}},
                                                         ba::CancelRename{}, ba::CommitRename{}});
  EXPECT_EQ(app.journal->done.size(), 2u);

  // A rename begun in one document and committed after a switch to another leaves the new one alone.
  apply_browser_actions(app, std::vector<BrowserAction>{ba::StartRename{"Cover", {TreeItem::Kind::Part, 0, 1}}});
  app.browser->rename_text = "Lid 2";
  app.document_key = next_document_key();
  commit_rename(app);
  EXPECT_EQ(app.journal->done.size(), 2u);
  EXPECT_EQ(app.document->parts[1].name, "Cover");
  EXPECT_FALSE(app.browser->rename.has_value());
}

TEST(BrowserRename, ARenameOfAnotherDocumentIsDroppedBeforeTheTreeDraws) {
  AppState app = plate_state();
  apply_browser_actions(app, std::vector<BrowserAction>{ba::StartRename{"Extrude2", {TreeItem::Kind::Feature, 2, 0}}});
  drop_rename_of_other_document(app);
  ASSERT_TRUE(app.browser->rename.has_value());  // its own document: kept
  // The user opens another document: the same row index names another feature there.
  park_current_document(app);
  install_document(app, doc::new_document(), doc::UndoJournal{}, std::nullopt);
  app.document->parts[0] = plate();
  drop_rename_of_other_document(app);
  EXPECT_FALSE(app.browser->rename.has_value());
  EXPECT_FALSE(app.browser->rename_focus);
}

TEST(BrowserRename, TheRenameKeyPutsItsItemInTheField) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  EXPECT_FALSE(take_rename_request(app));
  const doc::BodyId body{doc::FeatureId{2}, 0};
  app.commands.rename = RenameTarget{RenameTarget::Kind::Body, 0, {}, body, {}, "Body 1"};
  const std::optional<BrowserAction> start = take_rename_request(app);
  ASSERT_TRUE(start);
  EXPECT_FALSE(app.commands.rename);  // taken once
  apply_browser_actions(app, std::vector<BrowserAction>{*start});
  ASSERT_TRUE(app.browser->rename.has_value());
  EXPECT_EQ(app.browser->rename_text, "Body 1");
  app.browser->rename_text = "Frame";
  commit_rename(app);
  EXPECT_EQ(doc::body_display_name(app.document->parts[0], body, ""), "Frame");

  app.commands.rename = RenameTarget{RenameTarget::Kind::Feature, 0, doc::FeatureId{1}, {}, {}, "Sketch1"};
  apply_browser_actions(app, std::vector<BrowserAction>{*take_rename_request(app)});
  app.browser->rename_text = "Outline";
  commit_rename(app);
  EXPECT_EQ(feature(app, 1).name, "Outline");
}

TEST(ParameterRows, NewNamesResultsAndOneStepPerFrame) {
  // The smallest free pN, whether a name is global, the part's or in the list being edited.
  const std::vector<std::string> names{"p1", "p3"};
  EXPECT_EQ(new_parameter_name(names, {}), "p2");
  const std::vector<doc::Parameter> list{{"p2", "0", doc::Unit::Length}};
  EXPECT_EQ(new_parameter_name(names, list), "p4");
  EXPECT_EQ(new_parameter_name({}, {}), "p1");

  expr::ParameterValues values;
  values.values["w"] = 30.0;
  values.errors["bad"] = expr::ExprError::unknown_parameter("q");
  EXPECT_EQ(parameter_result(values, "w"), 30.0);
  EXPECT_EQ(parameter_result(values, "bad").error(), expr::ExprError::unknown_parameter("q"));
  EXPECT_EQ(parameter_result(values, "none").error(), expr::ExprError::unknown_parameter("none"));

  AppState app = plate_state();
  std::vector<doc::Parameter> globals{{"p1", "0", doc::Unit::Length}};
  commit_parameters(app, doc::Scope::Global, globals, ChangeResult::NewStep);
  for (const char* typed : {"1", "12", "12*"}) {
    globals[0].expression = typed;
    commit_parameters(app, doc::Scope::Global, globals, ChangeResult::MergeStep);
  }
  EXPECT_EQ(app.journal->done.size(), 1u);
  commit_parameters(app, doc::Scope::Global, globals, ChangeResult::Unchanged);
  globals[0].unit = doc::Unit::Angle;
  commit_parameters(app, doc::Scope::Global, globals, ChangeResult::NewStep);
  EXPECT_EQ(app.journal->done.size(), 2u);
  EXPECT_EQ(app.document->parameters, globals);
  EXPECT_EQ(parameter_scope_view(app, doc::Scope::Global).values.errors.count("p1"), 1u);  // "12*" does not parse
}

TEST(BrowserRename, FrenchRefusal) {
  i18n::LanguageScope french(false);
  AppState app = plate_state();
  app.browser->rename = TreeItem{TreeItem::Kind::Feature, 2, 0};
  app.browser->rename_document = app.document_key;
  app.browser->rename_text = "Sketch1";
  commit_rename(app);
  EXPECT_EQ(status_text(app), "Nom deja utilise : Sketch1");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
}

TEST(BrowserActions, EachActionDoesItsOwnChange) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    std::vector<BrowserAction> actions;
    std::function<void(const AppState&)> check;
  };
  const doc::BodyId body{doc::FeatureId{2}, 0};
  const std::vector<Case> cases = {
      {"flip twice", {ba::Flip{"p0"}, ba::Flip{"p0/body"}, ba::Flip{"p0"}},
       [](const AppState& a) { EXPECT_EQ(a.tree_view->flipped, (std::set<std::string, std::less<>>{"p0/body"})); }},
      {"planes keep their order",
       {ba::TogglePlane{doc::BasePlane::XY}, ba::TogglePlane{doc::BasePlane::YZ}, ba::TogglePlane{doc::BasePlane::XZ},
        ba::TogglePlane{doc::BasePlane::XY}},
       [](const AppState& a) {
         EXPECT_EQ(a.tree_view->planes, (std::vector{doc::BasePlane::YZ, doc::BasePlane::XZ}));
       }},
      {"a used sketch's eye shows it",
       {ba::ToggleFeature{0, doc::FeatureId{1}}},
       [](const AppState& a) { EXPECT_TRUE(feature_visible(*a.tree_view, 0, a.document->parts[0], doc::FeatureId{1})); }},
      {"solid and body eyes", {ba::ToggleSolid{0, body}, ba::ToggleBody{1}, ba::ToggleBody{1}},
       [&](const AppState& a) {
         EXPECT_TRUE(a.tree_view->solids.contains({0, body}));
         EXPECT_TRUE(a.tree_view->bodies.empty());
       }},
      {"a solid clicked twice", {ba::SelectSolid{body}, ba::SelectSolid{body}},
       [](const AppState& a) {
         EXPECT_FALSE(a.selected_body.has_value());
         EXPECT_FALSE(a.body_selected);
       }},
      {"a solid clicked once", {ba::Select{doc::FeatureId{1}}, ba::SelectSolid{body}},
       [&](const AppState& a) {
         EXPECT_EQ(a.selected_body, body);
         EXPECT_TRUE(a.body_selected);
         EXPECT_FALSE(a.selected_feature.has_value());
       }},
      {"select a feature that is gone", {ba::Select{doc::FeatureId{1}}, ba::Select{doc::FeatureId{77}}},
       [](const AppState& a) { EXPECT_EQ(a.selected_feature, doc::FeatureId{1}); }},
      {"suppress", {ba::Suppress{doc::FeatureId{2}}},
       [](const AppState& a) {
         EXPECT_TRUE(feature(a, 2).suppressed);
         EXPECT_EQ(a.journal->done.size(), 1u);
       }},
      {"delete a used sketch is refused", {ba::Delete{doc::FeatureId{1}}},
       [](const AppState& a) {
         EXPECT_EQ(a.document->parts[0].features.size(), 2u);
         EXPECT_EQ(status_text(a), "used by Extrude2");
       }},
      {"delete the extrusion", {ba::Delete{doc::FeatureId{2}}},
       [](const AppState& a) { EXPECT_EQ(a.document->parts[0].features.size(), 1u); }},
      {"parameters", {ba::Parameters{}},
       [](const AppState& a) {
         EXPECT_TRUE(a.commands.parameters_open);
         EXPECT_TRUE(a.browser_visible);
       }},
      {"choose a plane for a sketch", {ba::Select{doc::FeatureId{2}}, ba::ChoosePlane{doc::BasePlane::YZ}},
       [](const AppState& a) {
         EXPECT_EQ(a.commands.sketch_plane, doc::BasePlane::YZ);
         EXPECT_FALSE(a.selected_feature.has_value());
       }},
      {"origin axes", {ba::ToggleAxes{}}, [](const AppState& a) { EXPECT_FALSE(a.browser->origin_axes); }},
      {"colouring", {ba::Coloring{}}, [](const AppState& a) { EXPECT_TRUE(a.browser->coloring); }},
      {"body colour, dragged", {ba::BodyColor{doc::color_target::Body{body}, doc::Color{1, 0, 0}, false},
                                ba::BodyColor{doc::color_target::Body{body}, doc::Color{0, 1, 0}, true}},
       [](const AppState& a) {
         EXPECT_EQ(a.journal->done.size(), 1u);
         ASSERT_EQ(a.document->parts[0].body_colors.size(), 1u);
         EXPECT_EQ(a.document->parts[0].body_colors[0].color, (doc::Color{0, 1, 0}));
       }},
      {"a surface that is not there only ends the tree's body choice", {ba::SelectSolid{body}, ba::SelectSurface{5}},
       [](const AppState& a) {
         EXPECT_FALSE(a.body_selected);
         EXPECT_TRUE(a.viewport.selection.picks.empty());
         EXPECT_EQ(status_text(a), "");
       }},
      {"reveals", {ba::RevealedBody{doc::BodyId{doc::FeatureId{2}, 0}}},
       [&](const AppState& a) { EXPECT_EQ(a.browser->revealed_body, body); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = plate_state();
    app.status = {};
    apply_browser_actions(app, c.actions);
    c.check(app);
  }
}

// The plate and two sheets beside it: an open line extruded as a surface, twice apart.
AppState sheets_state() {
  doc::Document d = doc::new_document();
  doc::Part part = plate();
  for (std::uint32_t k = 0; k < 2; ++k) {
    sketch::Sketch s = sketch::empty_sketch();
    const double x = 60.0 + 30.0 * k;
    sketch::add_line(s, sketch::add_point(s, x, 0), sketch::add_point(s, x + 10, 0));
    part.features.push_back(sketch_feature(3 + 2 * k, std::move(s)));
    part.features.push_back(doc::Feature{doc::FeatureId{4 + 2 * k}, "Sheet" + std::to_string(k + 1), false,
                                         doc::feature_kind::Surface{doc::SurfaceOp{doc::surface_op::Extrude{
                                             doc::FeatureId{3 + 2 * k}, 5.0, doc::Extent::OneSide, 0.0, {}}}},
                                         std::nullopt});
  }
  part.next_id = 7;
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  request_rebuild(app);
  wait_for_rebuild(app);
  return app;
}

TEST(BrowserSurfaces, RowsSelectRenameAndRemove) {
  i18n::LanguageScope english(true);
  AppState app = sheets_state();
  const std::vector<features::SurfaceBodyRow> rows = surface_table(app);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "Surface1");
  EXPECT_EQ(rows[1].name, "Surface2");
  ASSERT_EQ(rows[0].sources.size(), 1u);
  EXPECT_EQ(rows[0].sources[0].second, doc::FeatureId{4});
  EXPECT_EQ(rows[1].sources[0].second, doc::FeatureId{6});
  // The sheets' faces come after the plate's six.
  ASSERT_EQ(rows[0].faces.size(), 1u);
  EXPECT_GE(rows[0].faces[0], 6u);
  EXPECT_NE(rows[0].faces, rows[1].faces);

  // A click makes the selection exactly its faces, and the selected feature goes.
  app.selected_feature = doc::FeatureId{2};
  app.viewport.selection.picks = {{tessellate::kEdgePick, 3}};
  apply_browser_actions(app, std::vector<BrowserAction>{ba::SelectSurface{rows[1].key_hash}});
  EXPECT_EQ(app.viewport.selection.picks,
            (std::vector<render::ModelPick>{{tessellate::kFacePick, static_cast<std::uint32_t>(rows[1].faces[0])}}));
  EXPECT_FALSE(app.selected_feature);

  // Renamed in place: the name is kept by the surface's key, one undo step.
  const std::size_t steps = app.journal->done.size();
  apply_browser_actions(app, std::vector<BrowserAction>{ba::StartRename{rows[0].name, TreeItem{TreeItem::Kind::Surface, 0, 0, rows[0].key_hash}}});
  app.browser->rename_text = "Skin";
  apply_browser_actions(app, std::vector<BrowserAction>{ba::CommitRename{}});
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(app.document->parts[0].surface_names,
            (std::vector<std::pair<std::string, std::string>>{{rows[0].key, "Skin"}}));
  EXPECT_EQ(surface_table(app)[0].name, "Skin");

  // Removed: a new Surface feature takes the whole first sheet away.
  apply_browser_actions(app, std::vector<BrowserAction>{ba::RemoveSurface{rows[0].key_hash}});
  const doc::Feature& removal = app.document->parts[0].features.back();
  const auto* op = std::get_if<doc::feature_kind::Surface>(&removal.kind);
  ASSERT_TRUE(op);
  const auto* remove = std::get_if<doc::surface_op::Remove>(&op->value);
  ASSERT_TRUE(remove);
  EXPECT_TRUE(remove->whole);
  EXPECT_EQ(remove->faces.size(), 1u);
  wait_for_rebuild(app);
  EXPECT_EQ(surface_table(app).size(), 1u) << "one sheet is left";
  apply_browser_actions(app, std::vector<BrowserAction>{ba::RemoveSurface{12345}});
  EXPECT_EQ(app.document->parts[0].features.size(), 7u) << "an unknown surface adds nothing";
}

// The eyes hide bodies from the part view: their faces leave the drawing and the picks, their edges too, and
// the other bodies stay where they were.
TEST(BrowserSurfaces, EyesHideBodiesFromTheViewAndItsPicks) {
  AppState app = sheets_state();
  const std::vector<features::SurfaceBodyRow> rows = surface_table(app);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(app.viewport.mesh);
  // Straight down onto the plate's top, and across the first sheet (x 60 to 70 at y 0, 5 high).
  const render::Ray onto_plate{{20.0f, 15.0f, 100.0f}, {0.0f, 0.0f, -1.0f}, true};
  const render::Ray across_sheet{{65.0f, -50.0f, 2.5f}, {0.0f, 1.0f, 0.0f}, true};
  const auto hits = [&](const render::Ray& ray) {
    return render::ray_mesh_hit(*app.viewport.mesh, ray, std::nullopt, app.viewport.hidden_faces).found;
  };
  const auto frame = [&](std::vector<BrowserAction> actions) {
    apply_browser_actions(app, actions);
    derived_display_state(app);
  };
  frame({});
  EXPECT_TRUE(app.viewport.hidden_faces.empty());
  EXPECT_TRUE(hits(onto_plate));
  EXPECT_TRUE(hits(across_sheet));

  const doc::BodyId plate_body = app.evaluation->bodies.at(0).id;
  frame({ba::ToggleSolid{0, plate_body}});
  EXPECT_EQ(app.viewport.hidden_bodies, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(app.viewport.hidden_faces, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(app.viewport.hidden_edges.size(), 12u) << "the plate's edges, not the sheets'";
  EXPECT_FALSE(hits(onto_plate));
  EXPECT_TRUE(hits(across_sheet));

  frame({ba::ToggleSolid{0, plate_body}, ba::ToggleSurface{0, rows[0].key_hash}});
  EXPECT_EQ(app.viewport.hidden_bodies, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(app.viewport.hidden_faces, (std::vector<std::uint32_t>(rows[0].faces.begin(), rows[0].faces.end())));
  EXPECT_TRUE(hits(onto_plate));
  EXPECT_FALSE(hits(across_sheet));

  // The bodies section's eye hides them all; shown again, the surface's own eye still counts.
  frame({ba::ToggleBody{0}});
  EXPECT_EQ(app.viewport.hidden_bodies, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(app.viewport.hidden_faces.size(), 8u);
  frame({ba::ToggleBody{0}});
  EXPECT_EQ(app.viewport.hidden_bodies, (std::vector<std::uint64_t>{1}));

  // Another part's eyes leave this one alone; without a model nothing is hidden.
  frame({ba::ToggleSurface{0, rows[0].key_hash}, ba::ToggleSolid{1, plate_body}, ba::ToggleBody{1}});
  EXPECT_TRUE(app.viewport.hidden_faces.empty());
  EXPECT_TRUE(app.viewport.hidden_bodies.empty());
  frame({ba::ToggleSolid{0, plate_body}});
  app.evaluation.reset();
  EXPECT_EQ(hidden_bodies(app), HiddenBodies{});
}

TEST(BrowserActions, ChoosingAPlaneWhileTheSectionPicksMovesTheSection) {
  AppState app = plate_state();
  app.commands.plane_pick = app.commands.plane_pick_for_section = true;
  app.section.plane = doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}};
  apply_browser_actions(app, std::vector<BrowserAction>{ba::ChoosePlane{doc::BasePlane::XZ}});
  EXPECT_EQ(app.section.plane, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}}));
  EXPECT_FALSE(app.commands.sketch_plane.has_value());
}

TEST(BrowserActions, EditOpensTheFeaturesOwnEditorAndNothingForOtherKinds) {
  AppState app = plate_state();
  apply_browser_actions(app, std::vector<BrowserAction>{ba::Edit{doc::FeatureId{2}}});
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  apply_browser_actions(app, std::vector<BrowserAction>{ba::Edit{doc::FeatureId{1}}});
  EXPECT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(app.editing_feature, doc::FeatureId{1});
}

TEST(TreeVisibility, TheFramesTableAgreesWithTheScan) {
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, rectangle(0, 0, 5, 5)));  // a sketch nothing uses
  DocumentViewState state;
  state.toggled.insert({0, 3});
  const ProfileSketches table = profile_sketches(part);
  for (const doc::Feature& f : part.features)
    EXPECT_EQ(feature_visible(state, table, 0, f), feature_visible(state, 0, part, f.id)) << f.name;
  EXPECT_FALSE(feature_visible(state, table, 0, part.features[0]));  // used by the extrusion
  EXPECT_FALSE(feature_visible(state, table, 0, part.features[2]));  // shown by default, toggled off
  state.objects.insert(doc::ObjectKind::Sketches);
  EXPECT_FALSE(feature_visible(state, table, 0, part.features[2]));
}

// The frames' table of the part's sketches, construction features and profile sketches is kept: each
// change of the part makes it again, as a fresh one would stand; a new evaluation or nothing makes nothing.
TEST(TreeVisibility, TheKeptPartTableIsMadeAgainOnlyWhenThePartMovesOn) {
  AppState app = plate_state();
  app.document->parts[0].features.push_back(sketch_feature(3, rectangle(0, 0, 5, 5)));
  KeptPartTable kept;
  const PartFeatureTable& first = kept_part_table(app, kept);
  EXPECT_EQ(first.sketches, (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(first.constructions.empty());
  EXPECT_EQ(first.profiles.ids, (std::vector<std::uint32_t>{1}));
  struct Change {
    const char* what;
    std::function<void(AppState&)> apply;
    bool again;
  };
  const Change changes[] = {
      {"nothing", [](AppState&) {}, false},
      {"a new evaluation", [](AppState& a) { a.evaluation = std::make_shared<features::PartEvaluation>(); }, false},
      {"the extrusion deleted",
       [](AppState& a) {
         TimelineRequests r;
         r.action = TimelineChipAction{doc::FeatureId{2}, TimelineAction::Delete, 0};
         apply_timeline_requests(a, r);
       },
       true},
      {"its undo", [](AppState& a) { undo(a); }, true},
      {"another document", [](AppState& a) { a.document_key = next_document_key(); }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const std::uint64_t builds = kept.builds;
    c.apply(app);
    EXPECT_EQ(kept_part_table(app, kept), part_feature_table(app.document->parts[0]));
    EXPECT_EQ(kept.builds, builds + (c.again ? 1 : 0));
  }
  EXPECT_EQ(kept.table.sketches, (std::vector<std::size_t>{0, 2}));
}

TEST(TreeVisibility, TheTreeStateGoesWithTheSessionAndTheParkedDocument) {
  AppState app = plate_state();
  app.tree_view->flipped.insert("p0");
  app.tree_view->planes = {doc::BasePlane::YZ};
  const doc::Visibility saved = view_state_to_visibility(*app.tree_view);
  EXPECT_EQ(current_session(app, false).view.visibility, saved);

  park_current_document(app);
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ(app.background_documents->front().visibility, saved);
  EXPECT_EQ(*app.tree_view, DocumentViewState{});
  OpenDocument parked = std::move(app.background_documents->front());
  app.background_documents->clear();
  swap_in_document(app, std::move(parked));
  EXPECT_EQ(view_state_to_visibility(*app.tree_view), saved);
}

TEST(CommandActive, OnlyToolAndModeCommandsShowActive) {
  AppState app = plate_state();
  namespace ac = app_command;
  const AppCommand form_tool = ac::Form{doc::FormTool{}};
  app.form->pending_tool = doc::FormTool{};
  EXPECT_FALSE(is_command_active(app, form_tool));  // not in Part mode
  app.edit_mode = EditMode::Form;
  EXPECT_TRUE(is_command_active(app, form_tool));
  app.form->pending_tool.reset();
  EXPECT_FALSE(is_command_active(app, form_tool));  // no tool chosen

  app.edit_mode = EditMode::Sketch;
  app.sketch_editor->tool = Sketch2dTool::Circle;
  EXPECT_TRUE(is_command_active(app, ac::SketchTool{Sketch2dTool::Circle}));
  EXPECT_FALSE(is_command_active(app, ac::SketchTool{Sketch2dTool::Line}));
  app.edit_mode = EditMode::Part;
  EXPECT_FALSE(is_command_active(app, ac::SketchTool{Sketch2dTool::Circle}));

  app.sketch3d->tool = doc::Sketch3dTool::Spline;
  EXPECT_FALSE(is_command_active(app, ac::Tool3{doc::Sketch3dTool::Spline}));  // not in the 3D sketch
  app.edit_mode = EditMode::Sketch3d;
  EXPECT_TRUE(is_command_active(app, ac::Tool3{doc::Sketch3dTool::Spline}));
  EXPECT_FALSE(is_command_active(app, ac::Tool3{doc::Sketch3dTool::Line}));
  app.edit_mode = EditMode::Part;

  EXPECT_FALSE(is_command_active(app, ac::Measure{}));
  app.commands.measure_mode = true;
  EXPECT_TRUE(is_command_active(app, ac::Measure{}));
  EXPECT_FALSE(is_command_active(app, ac::Section{}));
  app.section.plane = doc::PlaneRef{doc::plane_ref::Base{}};
  EXPECT_TRUE(is_command_active(app, ac::Section{}));
  app.assembly->mating = true;
  EXPECT_TRUE(is_command_active(app, ac::ToggleMating{}));
  EXPECT_FALSE(is_command_active(app, ac::MoveComponent{}));
  EXPECT_FALSE(is_command_active(app, ac::Extrude{}));
}

TEST(BrowserTexts, NoResult) {
  i18n::LanguageScope french(false);
  EXPECT_EQ(no_results_text(), "Aucun resultat");
}

TEST(RowClicks, ASecondPressOnTheHeelsOfAClickMakesADoubleClick) {
  // Each case: the frames after the first click (on "a") at which "b" or "a" is pressed and clicked.
  struct Case {
    std::uint64_t wait;     // tree frames between the first click and the second press
    std::string pressed;    // the row pressed second
    bool clock;             // ImGui's own count said double
    bool expected;
  };
  const std::vector<Case> cases = {
      {1, "a", false, true},   // queued behind a slow frame: the next frame has it
      {2, "a", false, true},   // a repaint frame between
      {3, "a", false, false},  // a slow second click, by frames and by the clock
      {9, "a", true, true},    // fast by the clock
      {1, "b", false, false},  // another row
  };
  for (const Case& c : cases) {
    RowClicks clicks;
    next_tree_frame(clicks);
    note_row_press(clicks, "a");
    next_tree_frame(clicks);
    EXPECT_FALSE(row_click_is_double(clicks, "a", false));
    for (std::uint64_t i = 0; i < c.wait; ++i) next_tree_frame(clicks);
    note_row_press(clicks, c.pressed);
    next_tree_frame(clicks);
    EXPECT_EQ(row_click_is_double(clicks, c.pressed, c.clock), c.expected) << c.wait << c.pressed;
  }
  // A third quick click starts a new double click rather than ending another one.
  RowClicks clicks;
  (void)row_click_is_double(clicks, "a", false);
  next_tree_frame(clicks);
  note_row_press(clicks, "a");
  EXPECT_TRUE(row_click_is_double(clicks, "a", false));
  next_tree_frame(clicks);
  note_row_press(clicks, "a");
  EXPECT_FALSE(row_click_is_double(clicks, "a", false));
}

TEST(BodyColor, OwnEntryThenPartColourThenTheDefault) {
  doc::Part part = plate();
  const doc::ColorTarget body = doc::color_target::Body{doc::BodyId{doc::FeatureId{2}, 0}};
  const doc::ColorTarget other = doc::color_target::Body{doc::BodyId{doc::FeatureId{2}, 1}};
  EXPECT_EQ(body_color_of(part, body), (doc::Color{0.72f, 0.75f, 0.80f}));
  EXPECT_EQ((std::array{color_byte(0.72f), color_byte(0.75f), color_byte(0.80f)}),
            (std::array<std::uint8_t, 3>{184, 191, 204}));
  EXPECT_EQ(color_byte(-1.0f), 0);
  EXPECT_EQ(color_byte(2.0f), 255);
  part.color = doc::Color{0.1f, 0.2f, 0.3f};
  EXPECT_EQ(body_color_of(part, body), (doc::Color{0.1f, 0.2f, 0.3f}));
  part.body_colors = {{other, {0, 0, 1}}, {body, {1, 0, 0}}, {body, {0, 1, 0}}};
  EXPECT_EQ(body_color_of(part, body), (doc::Color{1, 0, 0}));  // the first entry of its own
  EXPECT_TRUE(has_own_body_color(part, body));
  EXPECT_FALSE(has_own_body_color(part, doc::color_target::Surface{"S1"}));
}

}  // namespace
}  // namespace vx::app
