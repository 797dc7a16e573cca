#include "doc-model/edits/sheet_edits.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "doc-model/edits/drawing_frames.hpp"

namespace vx::doc {
namespace {

TEST(AddSheetView, IdsAndDefaultFlags) {
  Sheet s;
  EXPECT_EQ(add_sheet_view(s, view_kind::Base{}, {}, 1), 1u);
  EXPECT_EQ(s.next_view, 2u);
  Sheet t;
  t.next_view = 7;
  t.views.resize(2);
  t.views[0].id = 1;
  t.views[1].id = 3;
  EXPECT_EQ(add_sheet_view(t, view_kind::Base{}, {}, 1), 7u);
  t.views.back().id = 40;
  EXPECT_EQ(add_sheet_view(t, view_kind::Base{}, {}, 1), 41u);

  const std::vector<std::pair<ViewKind, bool>> hidden = {
      {view_kind::Base{ViewOrientation::Front}, true}, {view_kind::Base{ViewOrientation::Iso}, false},
      {view_kind::Detail{1, {}, 1, "A"}, true},        {view_kind::Projected{1, {-1, 1}}, false},
      {view_kind::Projected{1, {0, 1}}, true},         {view_kind::Section{}, false},
  };
  for (const auto& [kind, h] : hidden) {
    add_sheet_view(s, kind, {}, 1);
    EXPECT_EQ(s.views.back().hidden, h) << kind.index();
    EXPECT_TRUE(s.views.back().tangent && s.views.back().centers && !s.views.back().shaded);
  }
}

TEST(StandardViews, PlaceThenArrange) {
  Sheet portrait;
  portrait.format = SheetFormat::A3;
  portrait.portrait = true;
  const auto ids = place_standard_views(portrait, true);
  EXPECT_EQ(ids, (StandardViews{1, 2, 3, 4}));
  for (const auto& v : portrait.views) {
    EXPECT_EQ(v.at, (Vec2{148.5, 210}));
    EXPECT_EQ(v.scale, 1.0);
  }
  EXPECT_EQ(std::get<view_kind::Projected>(portrait.views[2].kind).side, (std::array<std::int8_t, 2>{0, 1}));

  for (bool third : {false, true}) {
    Sheet a4;
    a4.format = SheetFormat::A4;
    const auto v = place_standard_views(a4, third);
    arrange_standard_views(a4, third, v, {{{100, 100}, {100, 100}, {100, 100}, {100, 100}}});
    const double upper = 159.66666666666666, lower = 109.33333333333334;
    const double row_c = third ? lower : upper, row_d = third ? upper : lower;
    const std::array<Vec2, 4> expected = {{{99, row_c}, {198, row_c}, {99, row_d}, {198, row_d}}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(a4.views[i].at[0], expected[i][0], 1e-9) << third << i;
      EXPECT_NEAR(a4.views[i].at[1], expected[i][1], 1e-9) << third << i;
      EXPECT_EQ(a4.views[i].scale, 0.2);
    }
    // The top view shows the top of the model under either method.
    EXPECT_NEAR(view_orientation(a4, v.top, third).frame.n[2], 1.0, 1e-12);
  }

  Sheet huge;
  const auto h = place_standard_views(huge, false);
  arrange_standard_views(huge, false, h, std::array<Vec2, 4>{{{1e9, std::nan("")}, {1e9, 1}, {1, 1}, {1, 1}}});
  EXPECT_EQ(huge.views[0].scale, 0.001);
}

TEST(DeleteDrawingView, TakesDerivedViewsAndTheirNotes) {
  Sheet s;
  const auto base = add_sheet_view(s, view_kind::Base{}, {}, 1);
  const auto other = add_sheet_view(s, view_kind::Base{}, {}, 1);
  const auto child = add_sheet_view(s, view_kind::Projected{base, {1, 0}}, {}, 1);
  const auto section = add_sheet_view(s, view_kind::Section{child, {}, 1, "A"}, {}, 1);
  const auto detail = add_sheet_view(s, view_kind::Detail{section, {}, 1, "B"}, {}, 1);
  add_sheet_annotation(s, 0, annotation_kind::Text{});
  add_sheet_annotation(s, detail, annotation_kind::Text{});
  add_sheet_annotation(s, other, annotation_kind::Text{});
  s.dimensions.resize(2);
  s.dimensions[0].view = child;
  s.dimensions[1].view = other;
  const auto next = s.next_view;
  delete_drawing_view(s, base);
  ASSERT_EQ(s.views.size(), 1u);
  EXPECT_EQ(s.views[0].id, other);
  ASSERT_EQ(s.annotations.size(), 2u);
  EXPECT_EQ(s.annotations[0].view, 0u);
  ASSERT_EQ(s.dimensions.size(), 1u);
  EXPECT_EQ(s.next_view, next);
}

TEST(SheetAnnotations, IdsReusedAfterTheLargestGoes) {
  Sheet s;
  EXPECT_EQ(add_sheet_annotation(s, 0, annotation_kind::Text{}), 1u);
  EXPECT_EQ(add_sheet_annotation(s, 0, annotation_kind::Text{}), 2u);
  s.annotations.pop_back();
  EXPECT_EQ(add_sheet_annotation(s, 0, annotation_kind::Text{}), 2u);
}

TEST(Letters, SkipIOQAndDouble) {
  Sheet s;
  EXPECT_EQ(next_view_letter(s), "A");
  for (char c : std::string("ABCDEFGH")) add_sheet_view(s, view_kind::Section{0, {}, 1, std::string(1, c)}, {}, 1);
  EXPECT_EQ(next_view_letter(s), "J");
  for (char c : std::string("JKLMNPRSTUVWXYZ"))
    add_sheet_view(s, view_kind::Detail{0, {}, 1, std::string(1, c)}, {}, 1);
  EXPECT_EQ(next_view_letter(s), "AA");

  Sheet d;
  d.annotations = {{1, 0, annotation_kind::Datum{{}, {}, "A"}},
                   {2, 0, annotation_kind::Datum{{}, {}, "B"}},
                   {3, 0, annotation_kind::Datum{{}, {}, "c"}}};
  EXPECT_EQ(next_datum_letter(d), "C");
  d.annotations.clear();
  for (char c : std::string("ABCDEFGHJKLMNPRSTUVWXYZ"))
    d.annotations.push_back({0, 0, annotation_kind::Datum{{}, {}, std::string(1, c)}});
  EXPECT_EQ(next_datum_letter(d), "");
}

TEST(FormatScale, Cases) {
  const std::vector<std::pair<double, std::string>> cases = {
      {2, "2:1"},
      {1, "1:1"},
      {0.5, "1:2"},
      {0.4, "1:2.5"},
      {0.3, "1:3.3333333333333335"},
      {1.0 / 49, "1:49"},
      {2.0000000001, "2:1"},
      {2.000000001, "2.000000001:1"},
      {0, "1:inf"},
  };
  for (const auto& [f, text] : cases) EXPECT_EQ(format_scale(f), text) << f;
}

}  // namespace
}  // namespace vx::doc
