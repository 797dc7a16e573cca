/*
 * Compares the row menus of the browser tree with literal lists of entry texts, in order, then
 * opens chosen entries to check the action they push. Features come from the shared fixtures or
 * the construction helper, go into a row value, and the menu built from that row is read back
 * through texts. The tests that compare such texts hold a LanguageScope for their whole body,
 * because the wording follows the current language. The last test covers the visibility list and
 * the document icon, which depends on how the assemblies hold each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/browser/browser_actions.hpp"
#include "app/browser/row_menus.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
namespace ba = browser_action;

// One comparison of the result checks presence, order and wording together. The caller's
// LanguageScope must still be alive here, since text() is read in this loop.
std::vector<std::string> texts(const RowMenu& menu) {
  std::vector<std::string> out;
  for (const RowMenuEntry& r : menu.rows) out.emplace_back(r.text());
  return out;
}

using Texts = std::vector<std::string>;

// The fixed name has no bearing on the menus: the cases pass the row its own name, "N".
doc::Feature construction(std::uint32_t id, doc::Construction c) {
  doc::Feature f;
  f.id = doc::FeatureId{id};
  f.name = "C";
  f.kind = doc::feature_kind::Construction{std::move(c)};
  return f;
}

TEST(RowMenus, FeatureMenuByKind) {
  i18n::LanguageScope english(true);
  doc::Feature sketch = sketch_feature(1, rectangle(0, 0, 1, 1));
  doc::Feature extrude = extrude_feature(2, extrusion(1, 5));
  doc::Feature form;
  form.id = doc::FeatureId{3};
  form.kind = doc::feature_kind::Form{};
  doc::Feature sketch3d;
  sketch3d.id = doc::FeatureId{6};
  sketch3d.kind = doc::feature_kind::Sketch3d{};
  const doc::Feature plane = construction(4, doc::construction::OffsetPlane{});
  const doc::Feature axis = construction(5, doc::construction::TwoPointsAxis{});
  // Copied before the flag is set, so extrude itself stays active and both states appear in the
  // table.
  doc::Feature suppressed = extrude;
  suppressed.suppressed = true;
  struct Case {
    const char* name;
    const doc::Feature* feature;
    // 1 gives a Hide entry, 0 gives Show, and 2 leaves the entry out.
    std::uint8_t visibility;
    Texts rows;
  };
  const std::vector<Case> cases = {
      {"sketch, shown", &sketch, 1, {"Rename", "Edit sketch", "Hide", "Suppress", "Delete"}},
      {"extrusion without an eye", &extrude, 2, {"Rename", "Suppress", "Delete"}},
      {"Form", &form, 2, {"Rename", "Edit sketch", "Suppress", "Delete"}},
      {"3D sketch", &sketch3d, 0, {"Rename", "Edit sketch", "Show", "Suppress", "Delete"}},
      {"construction plane", &plane, 1, {"Rename", "New sketch on this plane", "Hide", "Suppress", "Delete"}},
      {"construction axis", &axis, 1, {"Rename", "Hide", "Suppress", "Delete"}},
      {"suppressed", &suppressed, 2, {"Rename", "Resume", "Delete"}},
  };
  for (const Case& c : cases) {
    // The row carries both the id and the feature pointer, so the features above must outlive this
    // loop.
    const RowMenu menu = feature_row_menu({{TreeItem::Kind::Feature, c.feature->id.value, 0}, "N", c.feature, 0, c.visibility});
    EXPECT_EQ(texts(menu), c.rows) << c.name;
    EXPECT_TRUE(menu.rows.back().danger) << c.name;
    EXPECT_EQ(menu.rows.front().shortcut, "F2");
  }
  // The entries push the actions of the feature they were built for.
  const RowMenu menu = feature_row_menu({{TreeItem::Kind::Feature, 1, 0}, "Sketch1", &sketch, 0, 1});
  // The indices follow the shown sketch's list: 0 Rename, 1 Edit sketch, 2 Hide. Rename carries
  // the row's name, "Sketch1".
  EXPECT_EQ(std::get<BrowserAction>(menu.rows[0].choice),
            (BrowserAction{ba::StartRename{"Sketch1", {TreeItem::Kind::Feature, 1, 0}}}));
  EXPECT_EQ(std::get<BrowserAction>(menu.rows[1].choice), (BrowserAction{ba::Edit{doc::FeatureId{1}}}));
  EXPECT_EQ(std::get<BrowserAction>(menu.rows[2].choice), (BrowserAction{ba::ToggleFeature{0, doc::FeatureId{1}}}));
}

TEST(RowMenus, BodyMenus) {
  i18n::LanguageScope french(false);
  const doc::BodyId body{doc::FeatureId{2}, 0};
  // The last argument is the number of bodies. With 1 there is nothing to combine with, so the
  // entry is absent.
  EXPECT_EQ(texts(solid_row_menu({{TreeItem::Kind::Solid}, "Corps1", true, 0, body, 1})),
            (Texts{"Renommer", "Masquer", "Couleur", "Supprimer le corps"}));
  const RowMenu two = solid_row_menu({{TreeItem::Kind::Solid}, "Corps1", false, 0, body, 2});
  EXPECT_EQ(texts(two), (Texts{"Renommer", "Afficher", "Combiner...", "Couleur", "Supprimer le corps"}));
  // With two bodies Combine takes index 2 and pushes the colour entry to 3.
  EXPECT_EQ(std::get<BrowserAction>(two.rows[2].choice), (BrowserAction{ba::CombineFrom{body}}));
  EXPECT_EQ(std::get<ColorEntry>(two.rows[3].choice).target, (doc::ColorTarget{doc::color_target::Body{body}}));
  EXPECT_TRUE(two.rows.back().danger);
  EXPECT_EQ(texts(surface_row_menu({{TreeItem::Kind::Surface}, "S", true, 0, 7, "s7"})),
            (Texts{"Renommer", "Masquer", "Couleur", "Retirer le corps surfacique"}));
  EXPECT_EQ(texts(rename_only_menu({TreeItem::Kind::Part}, "Piece")), (Texts{"Renommer"}));
  EXPECT_EQ(rename_only_menu({TreeItem::Kind::Part}, "Piece").min_width, 180);
}

TEST(RowMenus, VisibilityKindsAndDocumentIcons) {
  const std::vector<std::pair<doc::ObjectKind, bool>> kinds = {{doc::ObjectKind::BasePlanes, true},
                                                               {doc::ObjectKind::Measures, false}};
  // The row keeps both languages side by side, so this test needs no LanguageScope.
  const auto rows = visibility_menu(kinds);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].icon, "square-dashed");
  EXPECT_EQ(rows[0].fr, "Plans de base (XY, XZ, YZ)");
  EXPECT_EQ(rows[0].en, "Base planes (XY, XZ, YZ)");
  EXPECT_FALSE(rows[1].shown);
  EXPECT_TRUE(visibility_menu({}).empty());

  doc::Document d = doc::new_document();
  EXPECT_EQ(document_icon(d), "shapes");
  const auto holding = [](doc::Index i) {
    doc::Component c;
    c.source = doc::component_source::Assembly{i};
    return c;
  };
  // Three empty assemblies; the components added below make the chain 0 holds 1 holds 2.
  d.assemblies.resize(3);
  d.assemblies[0].components.push_back(holding(1));  // 0 holds 1: 0 stands on top
  d.assemblies[1].components.push_back(holding(2));
  EXPECT_EQ(document_icon(d), "group");
  // A damaged file whose assemblies hold each other in a ring has no top: the search still ends.
  d.assemblies[2].components.push_back(holding(0));
  // With 2 holding 0, no assembly is free of a holder, so the icon falls back to the one a new
  // document has.
  EXPECT_EQ(document_icon(d), "shapes");
}

}  // namespace
}  // namespace vx::app
