// The parameter rows of the other feature kinds in the floating window, in the toolkit's harness: a typed
// expression binding a number, shown with its value and freed keeping it, the accent on the input waiting for a pick, the hole's standard, the rows
// that come and go with a coil's spiral or a pattern's second direction, a thread read on a real shaft.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/feature_window.hpp"
#include "app/dialogs/loft_picking.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/selection.hpp"
#include "app/settings/settings.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/tables/iso_threads.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "gui/dialogs/feature_params.hpp"
#include "gui/dialogs/tests/window_harness.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "render/viewport.hpp"

namespace vx::gui::dialogs {
namespace {

using testing::add_feature;
using testing::Window;
namespace fk = doc::feature_kind;

// A bound number lives in two places, the value in the feature and the expression in the part's
// bindings. The test follows both through typing, a changed parameter, freeing, and an expression
// that cannot be evaluated.
TEST(FeatureParams, ATypedExpressionBindsTheNumberAndFxFreesIt) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  // With p at 12, the typed p*2 must store 24 as the depth.
  part.parameters.push_back({"p", "12", doc::Unit::Length});
  Window w(std::move(part));
  w.open(2);
  w.frames(4);
  w.type_into("number-field", "depth", "p*2");
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth, 24.0);
  ASSERT_EQ(w.app.document->parts[0].bindings.size(), 1u);
  EXPECT_EQ(w.app.document->parts[0].bindings[0], (doc::Binding{doc::FeatureId{2}, "depth", "p*2"}));
  EXPECT_EQ(w.app.journal->done.size(), 1u) << "the value and its expression: one step";
  EXPECT_TRUE(w.h.widget("text-field", "depth")) << "a bound number shows its expression";
  EXPECT_TRUE(w.h.widget("label", "= " + i18n::format_number(24.0, 3))) << "and its value";
  EXPECT_FALSE(w.h.widget("number-field", "depth"));

  // Switched off, the number keeps what the expression gives now.
  app::wait_for_rebuild(w.app);
  // The parameter is changed directly in the document, past the journal, so the step count stays
  // at 1. No edit has asked for a rebuild, so one is requested by hand: p*2 now gives 15 * 2 = 30.
  w.app.document->parts[0].parameters[0].expression = "15";
  app::request_rebuild(w.app);
  app::wait_for_rebuild(w.app);
  w.frames(2);
  EXPECT_TRUE(w.h.widget("label", "= " + i18n::format_number(30.0, 3)));
  ASSERT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth, 24.0) << "the record as it was stored";
  // Freeing must take the evaluated 30, not the stored 24, or the part would change shape at the
  // moment the expression is dropped. Removing the binding and writing the number make one step.
  w.click("button", "bind/depth");
  EXPECT_TRUE(w.app.document->parts[0].bindings.empty());
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth, 30.0);
  EXPECT_EQ(w.app.journal->done.size(), 2u);
  w.frames(2);
  EXPECT_TRUE(w.h.widget("number-field", "depth"));

  // An expression that does not evaluate keeps the number, and is kept as typed, with its error shown.
  w.type_into("number-field", "depth", "nothing+1");
  // The part has no parameter called nothing, so there is no value to store: the depth stays at
  // the 30 left by the freeing, while the binding keeps the text for the user to correct.
  ASSERT_EQ(w.app.document->parts[0].bindings.size(), 1u);
  EXPECT_EQ(w.app.document->parts[0].bindings[0], (doc::Binding{doc::FeatureId{2}, "depth", "nothing+1"}));
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth, 30.0);
  w.frames(2);
  EXPECT_TRUE(w.h.widget("text-field", "depth"));
}

// The depth row's label drags it 0.1 mm per point, the whole drag one undo step; a bound number has no
// drag, its expression drives it.
TEST(FeatureParams, ANumbersLabelDragsItAsOneStepDownToItsMinimum) {
  struct Case {
    const char* name;
    float dx;
    double depth;
  };
  // The plate starts at 10 deep. 100 points right add 100 * 0.1 = 10, giving 20; 500 points left
  // would give 10 - 50 = -40, which is held at 0.001 so that the extrusion keeps a thickness.
  for (const Case& c : {Case{"100 points right", 100.0f, 20.0}, Case{"far left, held at the minimum", -500.0f, 0.001}}) {
    SCOPED_TRACE(c.name);
    Window w(features::testing::plate());
    w.open(2);
    w.frames(4);
    const pennox::WidgetInfo* label = w.h.widget("drag-label", "depth");
    ASSERT_TRUE(label);
    // The start point is copied out before more frames are drawn, and each later position is
    // measured from it, not from wherever the label may have moved.
    const pennox::Vec2 from = label->rect.center();
    w.h.move(from);
    w.h.press();
    w.frames(2);
    // The drag arrives in four quarters with a frame after each, so the value passes through
    // intermediate depths; the single step expected below shows that they are not recorded one by
    // one. The 2 points of vertical drift must not count.
    for (int i = 1; i <= 4; ++i) {
      w.h.move({from.x + c.dx * float(i) / 4.0f, from.y + 2.0f});
      w.frames(1);
    }
    w.h.release();
    w.frames(2);
    EXPECT_NEAR(std::get<fk::Extrude>(w.feature(2).kind).value.depth, c.depth, 1e-9);
    EXPECT_EQ(w.app.journal->done.size(), 1u);
  }
  // The same plate with its depth bound from the start: the row is drawn without the label that
  // can be dragged.
  doc::Part bound = features::testing::plate();
  bound.parameters.push_back({"p", "12", doc::Unit::Length});
  bound.bindings.push_back({doc::FeatureId{2}, "depth", "p"});
  Window w(std::move(bound));
  w.open(2);
  w.frames(4);
  EXPECT_FALSE(w.h.widget("drag-label", "depth"));
}

// The loft's profile list: a row chosen and removed, the warning back with one profile left; Move up
// keeps the moved row chosen; the guide type switched to a centerline drops the rails.
TEST(LoftPanel, ListActionsAndTheGuideTypeEditTheLoft) {
  i18n::LanguageScope english(true);
  // A square of side 20 and a circle of radius 5 above its centre, on a plane offset by 30: two
  // profiles, the least for which the warning stays away.
  doc::Part part = features::testing::part_of(
      {features::testing::sketch_feature(1, features::testing::rectangle(0, 0, 20, 20)),
       features::testing::sketch_feature(2, features::testing::circle(10, 10, 5),
                                         doc::sketch_plane::Base{doc::BasePlane::XY, 30})});
  doc::LoftFeature loft;
  loft.sections = {doc::loft_section::Sketch{doc::FeatureId{1}}, doc::loft_section::Sketch{doc::FeatureId{2}}};
  // The loft starts with a rail, so that switching the guide type further down has something to
  // drop.
  loft.rails = {doc::path_ref::Sketch{doc::FeatureId{1}, {"L2"}}};
  add_feature(part, "Loft3", fk::Loft{loft});
  Window w(std::move(part));
  w.open(3);
  w.frames(4);
  // The list is returned by value and looked up again at each call, so every check sees the loft
  // as it stands after the latest click.
  const auto sections = [&] { return std::get<fk::Loft>(w.feature(3).kind).value.sections; };
  EXPECT_FALSE(w.h.widget("label", "loft-needs-two"));
  ASSERT_TRUE(w.h.widget("loft-row", "2  Sketch2"));
  w.click("loft-row", "2  Sketch2");
  // Moving the second row up turns the order 1, 2 into 2, 1.
  w.click("button", "loft-profiles:up");
  ASSERT_EQ(sections().size(), 2u);
  EXPECT_EQ(sections()[0], doc::LoftSection{doc::loft_section::Sketch{doc::FeatureId{2}}});
  w.click("button", "loft-profiles:up");  // the moved row stays chosen: on the first row, nothing moves
  EXPECT_EQ(sections()[0], doc::LoftSection{doc::loft_section::Sketch{doc::FeatureId{2}}});
  // The choice followed the moved row, so remove takes out Sketch2, now first, and Sketch1 is the
  // one left. The journal holds two steps, the move and the removal; the second click on up
  // changed nothing and recorded nothing.
  w.click("button", "loft-profiles:remove");
  ASSERT_EQ(sections().size(), 1u);
  EXPECT_EQ(sections()[0], doc::LoftSection{doc::loft_section::Sketch{doc::FeatureId{1}}});
  EXPECT_TRUE(w.h.widget("label", "loft-needs-two"));
  EXPECT_EQ(w.app.journal->done.size(), 2u);

  w.frames(4);  // the window grown to the warning line
  w.click("button", "loft-guide-centerline");
  EXPECT_TRUE(std::get<fk::Loft>(w.feature(3).kind).value.rails.empty());
  EXPECT_EQ(w.app.journal->done.size(), 3u);
  EXPECT_EQ(app::loft_panel(w.app).target, app::LoftPickTarget::Profiles) << "picking profiles still";
}

// Tab completes the name in the field and Enter commits it, the binding and the value 15 following
// from the completed name.
TEST(FeatureParams, ANameBegunWhereANumberStoodOffersItsCandidatesAndTabTakesTheFirst) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  // width_b is added before width_a, yet the hint must list width_a first: the candidates do not
  // follow the order of the part's parameters.
  part.parameters.push_back({"width_b", "20", doc::Unit::Length});
  part.parameters.push_back({"width_a", "15", doc::Unit::Length});
  Window w(std::move(part));
  w.open(2);
  w.frames(4);
  // The field is only opened for typing, without committing, so that the hint can be looked at
  // while the name is still half typed.
  w.click_to_type("number-field", "depth");
  w.h.type("wid");
  w.frames(2);
  EXPECT_TRUE(w.h.widget("label", "Tab \u2192 width_a \u00b7 width_b"));
  w.h.key(GLFW_KEY_TAB);
  w.frames(2);
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth, 15.0);
  ASSERT_EQ(w.app.document->parts[0].bindings.size(), 1u);
  EXPECT_EQ(w.app.document->parts[0].bindings[0].expression, "width_a");
}

// The hint line follows the row being typed in, not the last row of the window.
TEST(FeatureParams, TheCompletionHintFollowsTheRowBeingTyped) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  part.parameters.push_back({"width_a", "15", doc::Unit::Length});
  // Two sides give the window a second number row under the first. Without it the last row would
  // also be the typed one, and a hint at the wrong place could not be told from a right one.
  std::get<fk::Extrude>(doc::find_feature(part, doc::FeatureId{2})->kind).value.extent = doc::Extent::TwoSides;
  Window w(std::move(part));
  w.open(2);
  w.frames(4);
  w.click_to_type("number-field", "depth");
  w.h.type("wid");
  w.frames(2);
  const pennox::WidgetInfo* hint = w.h.widget("label", "Tab \u2192 width_a");
  const pennox::WidgetInfo* first = w.h.widget("number-field", "depth");
  const pennox::WidgetInfo* second = w.h.widget("number-field", "depth2");
  ASSERT_TRUE(hint && first && second);
  // Half a point of slack on both sides allows for rounding in the layout.
  EXPECT_GE(hint->rect.y0, first->rect.y1 - 0.5f);
  EXPECT_LE(hint->rect.y1, second->rect.y0 + 0.5f) << "the hint sits between the typed row and the next one";
  // Escape ends the typing, and the hint must go with it.
  w.h.key(GLFW_KEY_ESCAPE);
  w.frames(2);
  EXPECT_FALSE(w.h.widget("label", "Tab \u2192 width_a"));
}

// Each case opens a feature with certain references missing and checks which input carries the
// mark of the one waiting for a pick.
TEST(FeatureParams, TheInputWaitingForAPickWearsTheAccent) {
  i18n::LanguageScope french(false);
  struct Case {
    const char* name;
    doc::FeatureKind kind;
    const char* waiting;  // nullptr: none
  };
  // The ribs differ only in their sketch: unset it waits, set nothing does. The sweep has its
  // profile but no path, so the mark must pass over the filled input and stand on the path.
  doc::RibFeature rib_unset;
  doc::RibFeature rib_set;
  rib_set.sketch = doc::FeatureId{1};
  doc::SweepFeature sweep;
  sweep.profile = doc::FeatureId{1};
  const Case cases[] = {
      {"rib without sketch", fk::Rib{rib_unset}, "rib"},
      {"rib on its sketch", fk::Rib{rib_set}, nullptr},
      {"sweep without path", fk::Sweep{sweep}, "path"},
  };
  for (const Case& c : cases) {
    doc::Part part = features::testing::plate();
    const doc::FeatureId id = add_feature(part, "F", c.kind);
    Window w(std::move(part));
    w.open(id.value);
    w.frames(4);
    // All three inputs are checked in each case, so a mark on the wrong one fails as surely as a
    // missing one. The pointer is tested first because a string_view cannot be made from a null
    // one.
    for (const char* salt : {"rib", "profile", "path"})
      EXPECT_EQ(w.h.widget("to-pick", salt) != nullptr, c.waiting && std::string_view(c.waiting) == salt)
          << c.name << ": " << salt;
  }
}

// Going tapped fills in a standard beside the hole's own diameter rather than over it, which is
// what lets the way back restore the number.
TEST(FeatureParams, AHoleGoesTappedWithItsSizeListAndBackToItsOwnDiameter) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::HoleFeature hole;
  // 4.5 differs from the 6 of the standard set below, so the two diameters cannot be confused when
  // the hole goes back to its own.
  hole.diameter = 4.5;
  hole.depth = 5.0;
  const doc::FeatureId id = add_feature(part, "Percage1", fk::Hole{hole});
  Window w(std::move(part));
  w.open(id.value);
  w.frames(4);
  EXPECT_TRUE(w.h.widget("number-field", "diameter"));
  EXPECT_FALSE(w.h.widget("drop-down", "hole-size"));
  w.click("segment", "Taraude");
  w.frames(3);
  // The click alone gives a complete standard, diameter 6 and pitch 1, before any size is chosen
  // from the list.
  const auto& stored = std::get<fk::Hole>(w.feature(id.value).kind).value;
  ASSERT_TRUE(stored.standard);
  EXPECT_EQ(stored.standard->diameter, 6.0);
  EXPECT_EQ(stored.standard->pitch, 1.0);
  // The size list takes the place of the diameter row: the two are never expected together.
  const pennox::WidgetInfo* sizes = w.h.widget("drop-down", "hole-size");
  ASSERT_TRUE(sizes);
  EXPECT_FLOAT_EQ(sizes->rect.width(), 320.0f);
  EXPECT_FALSE(w.h.widget("number-field", "diameter"));
  EXPECT_TRUE(w.h.widget("check-box", "modeled"));

  // Dropping the standard brings back the stored 4.5. The journal holds one step for each of the
  // two clicks.
  w.click("segment", "Libre");
  EXPECT_FALSE(std::get<fk::Hole>(w.feature(id.value).kind).value.standard);
  EXPECT_EQ(std::get<fk::Hole>(w.feature(id.value).kind).value.diameter, 4.5);
  EXPECT_EQ(w.app.journal->done.size(), 2u);
}

// One window is opened on three features in turn, so each opening must also replace the rows of
// the feature before it.
TEST(FeatureParams, RowsFollowACoilsSpiralAndAPatternsSecondDirection) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::CoilFeature coil;
  coil.diameter = 20.0;
  coil.pitch = 5.0;
  coil.turns = 4.0;
  coil.size = 2.0;
  const doc::FeatureId coil_id = add_feature(part, "Spire1", fk::Coil{coil});
  part.features.back().suppressed = true;  // its rows, without a sweep along a helix at each change
  doc::PatternFeature rect;
  rect.first = {doc::axis_ref::Base{doc::BaseAxis::X}, 3, 15.0};
  const doc::FeatureId rect_id = add_feature(part, "Reseau1", fk::Pattern{rect});
  // The circular pattern is a copy of the rectangular one with only the flag changed, so the
  // difference in rows can come from nothing else.
  doc::PatternFeature circ = rect;
  circ.circular = true;
  const doc::FeatureId circ_id = add_feature(part, "Reseau2", fk::Pattern{circ});
  Window w(std::move(part));

  w.open(coil_id.value);
  w.frames(4);
  EXPECT_TRUE(w.h.widget("number-field", "taper"));
  // A spiral has no taper row: the number shown before the click must be gone two frames after it.
  w.click("check-box", "spiral");
  w.frames(2);
  EXPECT_TRUE(std::get<fk::Coil>(w.feature(coil_id.value).kind).value.spiral);
  EXPECT_FALSE(w.h.widget("number-field", "taper"));

  w.open(rect_id.value);
  w.frames(4);
  EXPECT_FALSE(w.h.widget("number-field", "spacing2"));
  w.click("check-box", "second-direction");
  w.frames(2);
  const auto& second = std::get<fk::Pattern>(w.feature(rect_id.value).kind).value.second;
  ASSERT_TRUE(second);
  // Ticking the box creates a usable direction, not an empty one: along Y, 2 copies, 20 apart. The
  // first direction is along X, so the two are not parallel.
  EXPECT_EQ(*second, (doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::Y}, 2, 20.0}));
  EXPECT_TRUE(w.h.widget("number-field", "spacing2"));

  w.open(circ_id.value);
  w.frames(4);
  EXPECT_TRUE(w.h.widget("number-field", "spacing"));
  // A circular pattern keeps its spacing row but is not offered a second direction at all.
  EXPECT_FALSE(w.h.widget("check-box", "second-direction"));
}

// A pattern and a mirror copy the whole body, holes and all: their windows say so before any number.
TEST(FeatureParams, PatternAndMirrorSayTheyCopyTheWholeBody) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  doc::PatternFeature rect;
  rect.first = {doc::axis_ref::Base{doc::BaseAxis::X}, 3, 15.0};
  const doc::FeatureId pattern = add_feature(part, "Pattern1", fk::Pattern{rect});
  const doc::FeatureId mirror = add_feature(part, "Mirror1", fk::Mirror{});
  // The scale is the counter-case: the note must not appear for a feature outside the two kinds.
  const doc::FeatureId other = add_feature(part, "Scale1", fk::Scale{});
  Window w(std::move(part));
  // The callout is looked up by its whole text, which is why the language is set to English and
  // why a change of wording has to be made here too.
  const std::string note =
      "Copies the whole body, holes included; a copy that overlaps it is joined to it and fills what it covers.";
  for (const auto& [id, shown] : {std::pair{pattern, true}, std::pair{mirror, true}, std::pair{other, false}}) {
    w.open(id.value);
    w.frames(4);
    EXPECT_EQ(w.h.widget("callout", note) != nullptr, shown) << id.value;
  }
}

// A pattern's count is dragged sideways, 0.1 per point, as one step, and typed within 1 to 1000.
TEST(FeatureParams, APatternsCountDragsAsOneStepAndIsTypedWithinItsRange) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::PatternFeature rect;
  rect.first = {doc::axis_ref::Base{doc::BaseAxis::X}, 3, 15.0};
  const doc::FeatureId id = add_feature(part, "Reseau1", fk::Pattern{rect});
  Window w(std::move(part));
  w.open(id.value);
  w.frames(4);
  // The count is looked up again at each call, since it is read both in the middle of the drag and
  // after later edits.
  const auto count = [&] { return std::get<fk::Pattern>(w.feature(id.value).kind).value.first.count; };
  {
    const pennox::WidgetInfo* field = w.h.widget("drag-field", "count");
    ASSERT_TRUE(field) << "a drag value, not a typed field";
    // The steps are counted just before the press, so the check after the release measures this
    // drag alone.
    const std::size_t steps = w.app.journal->done.size();
    const pennox::Vec2 from = field->rect.center();
    w.h.move(from);
    w.h.press();
    w.frames(2);
    // The offsets are from the press, not from one another: the last, 40 points, adds 40 * 0.1 = 4
    // to the starting 3, giving 7. Adding them up would give 75 points and a count above 10.
    for (const float dx : {10.0f, 25.0f, 40.0f}) {
      w.h.move({from.x + dx, from.y});
      w.frames(1);
    }
    EXPECT_EQ(count(), 7u) << "the value follows the drag before the release";
    w.h.release();
    w.frames(3);
    EXPECT_EQ(count(), 7u);
    EXPECT_EQ(w.app.journal->done.size(), steps + 1) << "one drag, one step";
  }
  // The first two values lie outside the range and are brought to its nearest end, 0 to 1 and 5000
  // to 1000, rather than refused; 12 is kept as typed.
  for (const auto& [typed, kept] : {std::pair{"0", 1u}, std::pair{"5000", 1000u}, std::pair{"12", 12u}}) {
    SCOPED_TRACE(typed);
    w.type_into("drag-field", "count", typed);
    EXPECT_EQ(count(), kept);
  }
}

// The thread is given a face but no size, so the designation and the diameter shown must come from
// the shaft itself.
TEST(FeatureParams, AThreadReadsItsSizeOnTheShaft) {
  i18n::LanguageScope french(false);
  // A face reference holds a name made by the modeller, so it is not written out here: a first
  // window is built on the bare shaft only to read it from the evaluated topology.
  doc::FaceRef side;
  {
    Window probe(features::testing::shaft());
    const features::BodyTopology* topology = app::topology_of(probe.app);
    ASSERT_TRUE(topology);
    // The round side is recognised by having an axis. If several faces had one, the last would be
    // kept.
    for (std::size_t i = 0; i < topology->faces.size(); ++i)
      if (topology->faces[i].axis) side = *features::face_ref_of(*topology, i);
  }
  // Stops here if no face had an axis, as a thread without a face would make the later checks fail
  // for an unrelated reason.
  ASSERT_FALSE(side.name.empty());
  doc::Part part = features::testing::shaft();
  doc::ThreadFeature thread;
  thread.face = side;
  const doc::FeatureId id = add_feature(part, "Filetage1", fk::Thread{thread});
  part.features.back().suppressed = true;  // read on the shaft before it, without modelling it
  Window w(std::move(part));
  w.open(id.value);
  w.frames(4);
  EXPECT_TRUE(w.h.widget("label", "M10 x 1.5"));
  // The core diameter of an external ISO thread: the triangle height is 0.8660254 * 1.5 = 1.299,
  // and 17/12 of it is 1.840, so a 10 shaft comes to about 8.16.
  EXPECT_TRUE(w.h.widget("label", i18n::format_number(10.0 - 17.0 / 12.0 * 0.8660254 * 1.5, 3))) << "a bolt: d3";
  EXPECT_FALSE(w.h.widget("check-box", "entry-chamfer")) << "outside threads have none";
  const pennox::WidgetInfo* sizes = w.h.widget("drop-down", "thread-size");
  ASSERT_TRUE(sizes);
  EXPECT_FLOAT_EQ(sizes->rect.width(), 320.0f);
  w.click("button", "feature-selected-face");  // nothing selected: disabled
  EXPECT_TRUE(w.app.journal->done.empty());
}

// The thread's size list: the series stand as muted headings that are no entries; a size the table does
// not hold is only the closed text, no entry shown checked for it.
TEST(FeatureParams, TheThreadSizeListsSeriesAreHeadingsAndAnOddSizeIsOnlyTheClosedText) {
  i18n::LanguageScope french(false);
  doc::FaceRef side;
  {
    Window probe(features::testing::shaft());
    const features::BodyTopology* topology = app::topology_of(probe.app);
    ASSERT_TRUE(topology);
    for (std::size_t i = 0; i < topology->faces.size(); ++i)
      if (topology->faces[i].axis) side = *features::face_ref_of(*topology, i);
  }
  ASSERT_FALSE(side.name.empty());
  struct Case {
    const char* name;
    double diameter, pitch;
    const char* checked;  // empty: none
  };
  // 10 x 1.25 is in the table and must be ticked. 10.3 x 1.1 is not, and the empty string stands
  // for no tick expected.
  for (const Case& c : {Case{"a fine size", 10.0, 1.25, "M10 x 1.25"}, Case{"an odd size", 10.3, 1.1, ""}}) {
    SCOPED_TRACE(c.name);
    doc::Part part = features::testing::shaft();
    doc::ThreadFeature thread;
    thread.face = side;
    thread.diameter = c.diameter;
    thread.pitch = c.pitch;
    const doc::FeatureId id = add_feature(part, "Filetage1", fk::Thread{thread});
    // Suppressed, the thread still shows its rows but is not modelled at each rebuild.
    part.features.back().suppressed = true;
    Window w(std::move(part));
    w.open(id.value);
    w.frames(4);
    const pennox::WidgetInfo* sizes = w.h.widget("drop-down", "thread-size");
    ASSERT_TRUE(sizes);
    // The drop-down is looked up by its name, not by the text it shows, so that text is gathered
    // from the drawn shapes whose centre falls inside its rectangle. This is done before the list
    // opens and draws text of its own.
    std::string closed;
    for (const pennox::Shape& t : w.h.shapes(pennox::ShapeKind::Text))
      if (sizes->rect.contains(t.rect.center())) closed += t.text;
    EXPECT_EQ(closed, doc::thread_designation(c.diameter, c.pitch));
    w.click("drop-down", "thread-size");
    w.frames(2);
    std::vector<std::string> headings, entries, ticked;
    // Headings and entries are told apart by role. A heading given the entries' role would show in
    // both comparisons below: missing from the first list and one too many in the second.
    for (const pennox::WidgetInfo& info : w.h.ctx().widgets()) {
      if (info.role == "menu_heading") headings.push_back(info.label);
      if (info.role == "menu_check") entries.push_back(info.label);
      if (info.role == "menu_check" && info.selected) ticked.push_back(info.label);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"ISO gros", "ISO fin", "UNC", "UNF"}));
    EXPECT_EQ(entries.size(), doc::thread_catalogue().size() + 1) << "the automatic entry and the table's";
    // The closed text must match exactly one entry for the fine size and none for the odd one, so
    // the list has not been given an extra entry to hold it.
    EXPECT_EQ(std::ranges::count(entries, closed), std::string(c.checked).empty() ? 0 : 1);
    EXPECT_EQ(ticked, std::string(c.checked).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.checked});
    // The shapes are filtered by colour first and then searched for the heading, so the flag is
    // set only if that text was drawn in the muted colour.
    bool muted = false;
    for (const pennox::Shape& t : w.h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_muted()))
      muted = muted || t.text == "ISO fin";
    EXPECT_TRUE(muted) << "a heading in the muted text colour";
  }
}

// The automatic entry shows selected while the diameter is 0, a pitch typed beside it or not: chosen again
// it clears that pitch; chosen again over a size the thread already has, an entry records no step.
TEST(FeatureParams, TheAutomaticThreadSizeChosenAgainClearsThePitch) {
  i18n::LanguageScope french(false);
  doc::FaceRef side;
  {
    Window probe(features::testing::shaft());
    const features::BodyTopology* topology = app::topology_of(probe.app);
    ASSERT_TRUE(topology);
    for (std::size_t i = 0; i < topology->faces.size(); ++i)
      if (topology->faces[i].axis) side = *features::face_ref_of(*topology, i);
  }
  ASSERT_FALSE(side.name.empty());
  struct Case {
    const char* entry;
    double diameter, pitch;
    double pitch_after;
    std::size_t steps;
  };
  // With diameter 0 and a typed pitch of 1.25, choosing the automatic entry has the pitch to
  // clear, so it records one step. With 10 x 1.25 already stored, the entry would write the same
  // numbers, and the journal stays empty.
  for (const Case& c : {Case{"Automatique (d'apres la face)", 0.0, 1.25, 0.0, 1},
                        Case{"M10 x 1.25", 10.0, 1.25, 1.25, 0}}) {
    SCOPED_TRACE(c.entry);
    doc::Part part = features::testing::shaft();
    doc::ThreadFeature thread;
    thread.face = side;
    thread.diameter = c.diameter;
    thread.pitch = c.pitch;
    const doc::FeatureId id = add_feature(part, "Filetage1", fk::Thread{thread});
    part.features.back().suppressed = true;
    Window w(std::move(part));
    w.open(id.value);
    w.frames(4);
    w.click("drop-down", "thread-size");
    w.frames(2);
    const pennox::WidgetInfo* entry = w.h.widget("menu_check", c.entry);
    ASSERT_TRUE(entry);
    // The entry must already be ticked before the click: the case under test is choosing the
    // current entry once more.
    EXPECT_TRUE(entry->selected);
    w.click("menu_check", c.entry);
    w.frames(3);
    const auto& t = std::get<fk::Thread>(w.feature(id.value).kind).value;
    EXPECT_EQ(t.diameter, c.diameter);
    EXPECT_EQ(t.pitch, c.pitch_after);
    EXPECT_EQ(w.app.journal->done.size(), c.steps);
  }
}

// The section is called directly on a window with no dialog opened. The extrusion is a kind it has
// no rows for, so it must draw no depth field and report no change.
TEST(FeatureParams, AKindWithoutRowsDrawsNothing) {
  Window w(features::testing::plate());
  // A copy of the feature's kind is handed over, so the section works on it and not on the
  // document's record.
  doc::FeatureKind kind = w.feature(2).kind;
  // The outcome starts as Edited, the opposite of what is expected, so the check cannot pass
  // unless the call has really returned Unchanged.
  RowOutcome outcome = RowOutcome::Edited;
  BindingContext bind = binding_context(w.app, doc::FeatureId{2});
  w.h.frame([&](pennox::Ui& root) { outcome = feature_params_section(w.app, root, doc::FeatureId{2}, kind, {}, {}, bind); });
  EXPECT_EQ(outcome, RowOutcome::Unchanged);
  EXPECT_FALSE(w.h.widget("number-field", "depth"));
}

}  // namespace
}  // namespace vx::gui::dialogs

namespace vx::gui::dialogs {
namespace {

// The panel is drawn by the test's own callback in place of the floating window. A fillet without
// edges leaves its input waiting, which the selected chip has to show.
TEST(TouchPanel, ChipsAboveTheRowsTheWaitingOneSelected) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  const doc::FeatureId id = add_feature(part, "Fillet1", fk::Fillet{doc::FinishFeature{}});
  testing::Window w(std::move(part));
  w.open(id.value);
  w.h.frames(3, [&](pennox::Ui& root) { touch_feature_panel(w.app, root, app::DialogAnswer::None); });
  const pennox::WidgetInfo* chip = w.h.widget("chip", "trailing");
  ASSERT_TRUE(chip);
  EXPECT_TRUE(chip->selected);
  EXPECT_FLOAT_EQ(chip->rect.height(), 34.0f);
  const pennox::WidgetInfo* edges = w.h.widget("button", "feature-selected-edges");
  ASSERT_TRUE(edges);
  // The rows must begin below the chip's bottom edge, so the two never overlap.
  EXPECT_GT(edges->rect.y0, chip->rect.y1) << "the rows under the chips";
  EXPECT_FALSE(w.h.widget("button", "feature-ok")) << "the panel's title row answers, not the body";
  EXPECT_FALSE(w.h.widget("button", "feature-discard"));
}

// Each picked edge is a chip of its own; tapping the second takes that edge out, one undo step, the others kept.
TEST(TouchPanel, ATappedReferenceChipTakesItsReferenceOut) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  doc::FinishFeature fillet;
  fillet.value = 1.0;
  // The edges are made up, and each has a different pair of names, so the check after the tap can
  // tell which of the three was taken out.
  fillet.edges = {doc::EdgeRef{{"a", "b"}, {0, 0, 0}}, doc::EdgeRef{{"b", "c"}, {0, 0, 0}}, doc::EdgeRef{{"c", "d"}, {0, 0, 0}}};
  const doc::FeatureId id = add_feature(part, "Fillet1", fk::Fillet{fillet});
  testing::Window w(std::move(part));
  w.open(id.value);
  // Each frame has to draw the touch panel again, after the tap as well as before it, so both
  // rounds go through this one helper.
  const auto frames = [&](int n) {
    w.h.frames(n, [&](pennox::Ui& root) { touch_feature_panel(w.app, root, app::DialogAnswer::None); });
  };
  frames(3);
  const pennox::WidgetInfo* second = w.h.widget("chip", "Edge 2");
  ASSERT_TRUE(second);
  EXPECT_FLOAT_EQ(second->rect.height(), 34.0f);
  ASSERT_TRUE(w.h.widget("chip", "Edge 3"));
  EXPECT_FALSE(w.h.widget("chip", "Edge 4"));
  const std::size_t steps = w.app.journal->done.size();
  // Edge 2 is the second in the list, so the first and third must remain, in that order.
  w.h.click(second->rect.center());
  frames(3);
  const auto& edges = std::get<fk::Fillet>(w.feature(id.value).kind).value.edges;
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0], fillet.edges[0]);
  EXPECT_EQ(edges[1], fillet.edges[2]);
  EXPECT_EQ(w.app.journal->done.size(), steps + 1);
  // The chips are numbered by position: with two edges left the old third one is now Edge 2, and
  // no Edge 3 is drawn.
  EXPECT_FALSE(w.h.widget("chip", "Edge 3"));
}

// A tapped input chip that holds a reference clears that input, one undo step; an empty one is not a button.
TEST(TouchPanel, ATappedInputChipClearsItsReference) {
  i18n::LanguageScope english(true);
  testing::Window w(features::testing::plate());
  w.open(2);
  const auto frames = [&](int n) {
    w.h.frames(n, [&](pennox::Ui& root) { touch_feature_panel(w.app, root, app::DialogAnswer::None); });
  };
  frames(3);
  // The expected label and value are asked of the application rather than written out, so the test
  // holds whatever the sketch is called.
  const std::vector<app::InputChip> chips = app::feature_input_chips(w.app, w.feature(2));
  ASSERT_FALSE(chips.empty());
  ASSERT_TRUE(chips[0].value.has_value()) << "the extrusion's sketch";
  const pennox::WidgetInfo* chip = w.h.widget("chip", chips[0].label);
  ASSERT_TRUE(chip);
  // Its two lines, the input and what it holds, stand inside it, 22 in from its sides.
  int lines = 0;
  // Both texts may also be drawn elsewhere in the panel, so a shape counts only if it starts
  // within the chip's width and near its height.
  for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Text)) {
    if (s.text != chips[0].label && s.text != *chips[0].value) continue;
    // The limit reaches 40 below the chip on purpose: a line that has slipped under the bottom
    // edge is still counted and then fails the check on y1, instead of being passed over as text
    // from elsewhere.
    if (s.rect.x0 < chip->rect.x0 || s.rect.x0 > chip->rect.x1 || s.rect.y0 < chip->rect.y0 - 1.0f ||
        s.rect.y0 > chip->rect.y1 + 40.0f)
      continue;  // the same text elsewhere in the panel
    ++lines;
    // 21.5 is the margin of 22 less half a point for rounding.
    EXPECT_GE(s.rect.x0, chip->rect.x0 + 21.5f) << s.text;
    EXPECT_LE(s.rect.x1, chip->rect.x1 - 21.5f) << s.text;
    EXPECT_GE(s.rect.y0, chip->rect.y0) << s.text;
    EXPECT_LE(s.rect.y1, chip->rect.y1) << s.text << " runs under the chip's bottom edge";
  }
  EXPECT_EQ(lines, 2);
  const std::size_t steps = w.app.journal->done.size();
  w.h.click(chip->rect.center());
  frames(3);
  // A cleared input holds a default id, which stands for no sketch.
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.sketch, doc::FeatureId{});
  EXPECT_EQ(w.app.journal->done.size(), steps + 1);
  // The chip is looked up again because frames have been drawn since. It is still there, now
  // empty, and tapping it must not add a step.
  chip = w.h.widget("chip", chips[0].label);
  ASSERT_TRUE(chip);
  w.h.click(chip->rect.center());
  frames(3);
  EXPECT_EQ(w.app.journal->done.size(), steps + 1) << "nothing left to clear";
}

}  // namespace
}  // namespace vx::gui::dialogs

namespace vx::gui::dialogs {
namespace {

// One fillet goes from a radius that builds to one that does not, and then through a change of
// language. The error text comes out of the rebuild, so each stage waits for it and draws frames
// before looking.
TEST(FeatureWindowErrors, ARadiusTooLargeShowsTheErrorInTheCurrentLanguage) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::FinishFeature fillet;
  fillet.value = 1.0;
  const doc::FeatureId id = add_feature(part, "Conge1", fk::Fillet{fillet});
  testing::Window w(std::move(part));
  w.open(id.value);
  w.frames(4);
  // Two edges are picked and taken through the button, so the fillet has something to round. At
  // radius 1 it builds, which shows that the later error is due to the radius.
  w.app.viewport.selection.picks = {render::edge_pick(0), render::edge_pick(1)};
  w.frames(2);
  w.click("button", "feature-selected-edges");
  app::wait_for_rebuild(w.app);
  w.frames(3);
  EXPECT_FALSE(w.h.widget("callout", "feature-error"));

  // A radius of 50 is far more than a plate 10 thick can take.
  w.type_into("number-field", "value", "50");
  app::wait_for_rebuild(w.app);
  w.frames(3);
  EXPECT_TRUE(w.h.widget("callout", "feature-error"));
  const std::string french_text = app::feature_error_text(w.app, id);
  ASSERT_FALSE(french_text.empty());

  // The message is made during evaluation, so changing the language is followed by a wait for the
  // rebuild, after which the text must differ from the French one kept above.
  app::set_language(w.app, true);
  app::wait_for_rebuild(w.app);
  w.frames(3);
  EXPECT_TRUE(w.h.widget("callout", "feature-error"));
  const std::string english_text = app::feature_error_text(w.app, id);
  EXPECT_FALSE(english_text.empty());
  EXPECT_NE(english_text, french_text) << "made again in English";
  // Puts the application back to the French the scope began with.
  app::set_language(w.app, false);
}

// Every surface operation has its rows: a table of one operation each and a widget it must show.
TEST(FeatureParams, EachSurfaceOperationShowsItsRows) {
  namespace so = doc::surface_op;
  i18n::LanguageScope french(false);
  // Each case names one widget by role and label, chosen to be found among that operation's rows.
  struct Case {
    doc::SurfaceOp op;
    const char* role;
    const char* label;
  };
  // Several operations are left at their defaults, with nothing picked, so their rows must appear
  // before there is any reference to show.
  const std::vector<Case> cases{
      {so::Extrude{doc::FeatureId{1}, 10.0, doc::Extent::OneSide, 0.0, {}}, "number-field", "depth"},
      {so::Revolve{doc::FeatureId{1}, doc::revolve_axis::SketchY{}, 360.0, {}}, "segment", "Axe Y"},
      {so::Sweep{}, "segment", "Parallele"},
      {so::Loft{}, "button", "loft-profiles:remove"},
      {so::Patch{}, "check-box", "patch-from-sketch"},
      {so::Ruled{{}, 10.0, 0.0, false}, "segment", "Tangente"},
      {so::Offset{{}, 5.0}, "number-field", "distance"},
      {so::Reverse{}, "label", "faces-count"},
      {so::Trim{}, "segment", "Garder dessous"},
      {so::Stitch{}, "number-field", "tolerance"},
      {so::ExtendEdges{{}, 5.0}, "number-field", "distance"},
      {so::Remove{}, "check-box", "remove-whole"},
  };
  // Every operation gets a fresh plate and window, so no widget left from the case before can
  // satisfy the check. The index is printed because two operations share the label distance.
  for (const Case& c : cases) {
    doc::Part part = features::testing::plate();
    const doc::FeatureId id = add_feature(part, "Surface1", fk::Surface{c.op});
    Window w(std::move(part));
    w.open(id.value);
    w.frames(4);
    EXPECT_TRUE(w.h.widget(c.role, c.label)) << c.op.index() << " " << c.label;
  }
}

// Two surface features in one part, opened one after the other: the first checks the starting
// value of a new side, the second the button that empties a list of removed faces.
TEST(FeatureParams, ASurfaceExtrusionOnTwoSidesStartsItsSecondAtTheFirstAndRemoveGivesEveryFaceBack) {
  namespace so = doc::surface_op;
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  const doc::FeatureId extrusion =
      add_feature(part, "Surface1", fk::Surface{so::Extrude{doc::FeatureId{1}, 8.0, doc::Extent::OneSide, 0.0, {}}});
  const doc::FeatureId removal =
      add_feature(part, "Surface2", fk::Surface{so::Remove{{{"F2/end", {}}, {"F2/L0", {}}}, false}});
  Window w(std::move(part));
  w.open(extrusion.value);
  w.frames(4);
  // The second depth is 0 in the record as built, and the click must raise it to the first's 8 in
  // the same step as the change of extent.
  w.click("segment", "2 cotes");
  const auto& e = std::get<so::Extrude>(std::get<fk::Surface>(w.feature(extrusion.value).kind).value);
  EXPECT_EQ(e.extent, doc::Extent::TwoSides);
  EXPECT_EQ(e.depth2, 8.0);
  EXPECT_EQ(w.app.journal->done.size(), 1u);

  w.open(removal.value);
  w.frames(4);
  // The feature starts with two faces, and one click must empty the list. The button exists only
  // while there is a face to give back, so it is looked for again after more frames.
  w.click("button", "surface-restore-all");
  EXPECT_TRUE(std::get<so::Remove>(std::get<fk::Surface>(w.feature(removal.value).kind).value).faces.empty());
  w.frames(3);
  EXPECT_FALSE(w.h.widget("button", "surface-restore-all")) << "nothing left to give back";
}

// A pipe along the plate's edges: its row counts them, its "x" drops them all as one step and the row
// goes; the label itself is no button.
TEST(FeatureParams, APipeOnBodyEdgesCountsThemAndDropsThemAllAtOnce) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  doc::PipeFeature pipe;
  pipe.size = 1.0;
  // Two pipes share the settings and differ only in their edges: this one is added while the list
  // is still empty, the other once it has been filled.
  const doc::FeatureId none = add_feature(part, "Pipe0", fk::Pipe{pipe});
  {
    // The part is evaluated here without a window, just to read real edge references. They are
    // copied into the pipe, so the cache and the result can go at the end of the block.
    features::EvaluationCache cache;
    const features::PartEvaluation e = features::evaluate_part(cache, part, {});
    ASSERT_TRUE(e.model);
    for (std::size_t i = 0; i < 3; ++i) pipe.edges.push_back(*features::edge_ref_of(e.model->topology, i));
  }
  const doc::FeatureId id = add_feature(part, "Pipe1", fk::Pipe{pipe});
  Window w(std::move(part));
  // The label is searched for among the drawn shapes, so recording them is switched on before the
  // first frame.
  w.h.ctx().set_record_shapes(true);
  // The row is found by the start of its text, so the search works for any count, and an empty
  // result means that no such row was drawn.
  const auto label = [&]() -> std::optional<pennox::Shape> {
    for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Text))
      if (s.text.starts_with("Body edges")) return s;
    return std::nullopt;
  };
  w.open(none.value);
  w.frames(4);
  EXPECT_FALSE(label()) << "no edge, no row";
  EXPECT_FALSE(w.h.widget("button", "pipe-edges-clear"));

  w.open(id.value);
  w.frames(4);
  const auto shown = label();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, "Body edges : 3");
  EXPECT_EQ(shown->color, theme::active_palette().text_secondary());
  const pennox::WidgetInfo* x = w.h.widget("button", "pipe-edges-clear");
  ASSERT_TRUE(x);
  EXPECT_LT(x->rect.height(), w.h.ctx().style().spacing.interact_size.y) << "the small form";
  // Counted before the click on the label, so the same number serves twice: unchanged after the
  // label, one higher after the button.
  const std::size_t steps = w.app.journal->done.size();
  w.h.click(shown->rect.center());
  w.frames(2);
  EXPECT_EQ(std::get<fk::Pipe>(w.feature(id.value).kind).value.edges.size(), 3u);
  EXPECT_EQ(w.app.journal->done.size(), steps);

  // All three edges go in a single step. With the list empty, the row must disappear together with
  // its button, as for the first pipe.
  w.click("button", "pipe-edges-clear");
  w.frames(2);
  EXPECT_TRUE(std::get<fk::Pipe>(w.feature(id.value).kind).value.edges.empty());
  EXPECT_EQ(w.app.journal->done.size(), steps + 1);
  EXPECT_FALSE(label());
  EXPECT_FALSE(w.h.widget("button", "pipe-edges-clear"));
}

}  // namespace
}  // namespace vx::gui::dialogs
