#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/chrome/ribbon_fit.hpp"

namespace vx::gui::chrome {
namespace {

RibbonToolKey k(std::string_view text) { return ribbon_tool_key(text).value(); }

// Keys written as their texts.
struct Keys : std::vector<RibbonToolKey> {
  Keys() = default;
  Keys(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) push_back(k(t));
  }
};

// A large tool 60 x 54 that turns into a 26 x 24 compact one.
RibbonToolMeasure tool(std::string_view key, std::uint8_t rank = 0, float large_w = 60.0f) {
  return {k(key), {large_w, 54.0f}, {26.0f, 24.0f}, rank};
}

RibbonGroupMeasure group(std::vector<RibbonSection> sections, float extra = 12.0f, float min = 0.0f) {
  return {std::move(sections), extra, min};
}

Keys keys_of(const SectionLayout& l, bool compact) {
  Keys out;
  for (const RibbonToolPlacement& p : l.placements)
    if (p.compact == compact) out.push_back(p.key);
  return out;
}

// A key's text reads back as the same key; a text without a count after its last "#" is no key.
TEST(RibbonFit, KeysCountPerIdAndReadBackFromTheirTexts) {
  EXPECT_EQ(ribbon_tool_key_text("Extrude", 0), "Extrude#0");
  EXPECT_EQ(ribbon_tool_key_text("Extrude", 12), "Extrude#12");
  EXPECT_NE(ribbon_tool_key("Extrude", 0), ribbon_tool_key("Extrude", 1));
  EXPECT_NE(ribbon_tool_key("Extrude", 0), ribbon_tool_key("Revolve", 0));
  for (const auto& [id, count] : {std::pair{"Extrude", 0}, {"Extrude", 12}, {"a#b", 3}, {"", 1}})
    EXPECT_EQ(ribbon_tool_key(ribbon_tool_key_text(id, count)), ribbon_tool_key(id, count)) << id << count;
  for (std::string_view bad : {"Extrude", "Extrude#", "Extrude#x", "Extrude#1x", "Extrude#-1", "Extrude#99999999999"})
    EXPECT_FALSE(ribbon_tool_key(bad)) << bad;
}

TEST(RibbonFit, SectionPlacesLargeCompactAndStackedTools) {
  const RibbonSection s{tool("a#0"), tool("b#0"), tool("c#0"), tool("d#0"), tool("e#0", 0, 40.0f)};
  const SectionLayout all_large = layout_ribbon_section(s, {}, 2.0f, true);
  EXPECT_FLOAT_EQ(all_large.width, 60 * 4 + 40 + 4 * 2);
  EXPECT_FLOAT_EQ(all_large.height, 54.0f);
  EXPECT_TRUE(keys_of(all_large, true).empty());

  // b, c, d compact: b and c share a column (24 + 24 + 2 <= 54.5), d starts a new one.
  const Keys compact{"b#0", "c#0", "d#0"};
  const SectionLayout l = layout_ribbon_section(s, compact, 2.0f, true);
  ASSERT_EQ(l.placements.size(), 5u);
  const auto& p = l.placements;
  EXPECT_EQ(p[1], (RibbonToolPlacement{k("b#0"), 62, 2, 26, 24, true}));
  EXPECT_EQ(p[2], (RibbonToolPlacement{k("c#0"), 62, 28, 26, 24, true}));
  EXPECT_EQ(p[3], (RibbonToolPlacement{k("d#0"), 90, 15, 26, 24, true}));
  EXPECT_EQ(p[4], (RibbonToolPlacement{k("e#0"), 118, 0, 40, 54, false}));
  EXPECT_FLOAT_EQ(l.width, 158.0f);

  const SectionLayout unstacked = layout_ribbon_section(s, compact, 2.0f, false);
  EXPECT_FLOAT_EQ(unstacked.placements[2].x, 90.0f);
  EXPECT_FLOAT_EQ(unstacked.width, 60 + 3 * 26 + 40 + 4 * 2);

  // A row too low for two compact tools keeps them side by side.
  RibbonSection low{tool("a#0"), tool("b#0")};
  for (RibbonToolMeasure& t : low) t.large.h = 49.0f;
  const SectionLayout side = layout_ribbon_section(low, Keys{"a#0", "b#0"}, 2.0f, true);
  EXPECT_FLOAT_EQ(side.placements[1].x, 28.0f);

  EXPECT_FLOAT_EQ(layout_ribbon_section({}, {}, 2.0f, true).width, 0.0f);
}

TEST(RibbonFit, GroupWidthsShrinkInProportionNeverGrow) {
  const std::vector<RibbonGroupMeasure> groups{group({{tool("a#0"), tool("b#0")}}),
                                               group({{tool("c#0")}, {tool("d#0")}}, 12.0f, 200.0f)};
  const float natural0 = 60 + 2 + 60 + 2 + 12, natural1 = 200;
  EXPECT_FLOAT_EQ(ribbon_group_width(groups[0], 2.0f), natural0);
  EXPECT_FLOAT_EQ(ribbon_group_width(groups[1], 2.0f), natural1) << "the minimum width";
  const float spacing = 7.0f, total = natural0 + natural1 + 2 * spacing;
  struct Case {
    float available;
    std::vector<float> widths;
  } cases[] = {
      {total + 100, {natural0, natural1}},
      {total, {natural0, natural1}},
      // Group 1 cannot go below its title's 200: it keeps them and group 0 takes what is left.
      {total - 40, {natural0 - 40, natural1}},
      // Room for neither at its least: each keeps its least width (two compact tools for group 0).
      {total * 0.5f, {68, natural1}},
  };
  for (const Case& c : cases) {
    const std::vector<float> w = fit_ribbon_group_widths(groups, c.available, 2.0f, spacing);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_FLOAT_EQ(w[0], c.widths[0]) << c.available;
    EXPECT_FLOAT_EQ(w[1], c.widths[1]) << c.available;
  }
  // Two groups that can both shrink to their shares: in proportion.
  const std::vector<RibbonGroupMeasure> two{groups[0], groups[0]};
  const std::vector<float> w = fit_ribbon_group_widths(two, (natural0 + spacing) * 1.6f, 2.0f, spacing);
  EXPECT_FLOAT_EQ(w[0], (natural0 + spacing) * 0.8f - spacing);
  EXPECT_FLOAT_EQ(w[1], w[0]);
}

TEST(RibbonFit, AGroupThatCannotShrinkToItsShareKeepsItsLeastWidthAndTheOthersShareTheRest) {
  // Group 0 shrinks to two compact tools (26 + 2 + 26 + 2 + 12 = 68); group 1 never shrinks (rank 2): 136.
  const std::vector<RibbonGroupMeasure> groups{group({{tool("a#0"), tool("b#0")}}),
                                               group({{tool("c#0", 2), tool("d#0", 2)}})};
  const float spacing = 6.0f, natural = 136.0f;
  EXPECT_FLOAT_EQ(ribbon_group_least_width(groups[0], 2.0f, false), 68.0f);
  EXPECT_FLOAT_EQ(ribbon_group_least_width(groups[1], 2.0f, false), natural);
  // In proportion group 1 would get 104 of its 136 and run past the room; it keeps 134 and group 0 takes
  // what is left, so the two end inside the room.
  const float available = 220.0f;
  const std::vector<float> w = fit_ribbon_group_widths(groups, available, 2.0f, spacing);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_FLOAT_EQ(w[1], natural);
  EXPECT_FLOAT_EQ(w[0], available - (natural + spacing) - spacing);
  // Room for neither at its least: both keep their least widths.
  const std::vector<float> tight = fit_ribbon_group_widths(groups, 150.0f, 2.0f, spacing);
  EXPECT_FLOAT_EQ(tight[0], 68.0f);
  EXPECT_FLOAT_EQ(tight[1], natural);
}

TEST(RibbonFit, GroupTurnsItsLastToolsCompactUntilItFits) {
  // Natural width 248 + 62 + 12 = 322; b has rank 1, e never shrinks.
  const RibbonGroupMeasure g =
      group({{tool("a#0"), tool("b#0", 1), tool("c#0"), tool("d#0")}, {tool("e#0", 2)}});
  struct Case {
    float allotted;
    Keys compact;
  } cases[] = {
      {322.0f, {}},
      {321.5f, {}},                           // within half a pixel
      {300.0f, {"d#0"}},                      // 322 - 34 = 288
      {280.0f, {"c#0", "d#0"}},               // c and d stack: 322 - 2 * 62 + 28 = 226
      {200.0f, {"a#0", "c#0", "d#0"}},        // then a: 190
      {150.0f, {"a#0", "b#0", "c#0", "d#0"}}, // then rank 1
      {10.0f, {"a#0", "b#0", "c#0", "d#0"}},  // e is never compact
  };
  for (const Case& c : cases) {
    const std::vector<SectionLayout> l = fit_ribbon_group(g, {}, true, c.allotted, 2.0f, true);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(keys_of(l[0], true), c.compact) << c.allotted;
    EXPECT_TRUE(keys_of(l[1], true).empty());
  }
  EXPECT_TRUE(keys_of(fit_ribbon_group(g, {}, false, 10.0f, 2.0f, true)[0], true).empty()) << "fit off";

  const RibbonGroupMeasure fixed = group({{tool("a#0", 2), tool("b#0", 7)}});
  EXPECT_TRUE(keys_of(fit_ribbon_group(fixed, {}, true, 1.0f, 2.0f, true)[0], true).empty());
}

TEST(RibbonFit, UserOrderRearrangesOnlyTheToolsItNames) {
  const RibbonGroupMeasure g = group({{tool("a#0"), tool("b#0"), tool("c#0"), tool("d#0")}});
  const std::vector<SectionLayout> l = fit_ribbon_group(g, Keys{"d#0", "x#0", "b#0"}, false, 0.0f, 2.0f, true);
  EXPECT_EQ(keys_of(l[0], false), (Keys{"a#0", "d#0", "c#0", "b#0"}));
  // The rearranged order decides which tools are last and turn compact.
  const std::vector<SectionLayout> narrow = fit_ribbon_group(g, Keys{"d#0", "b#0"}, true, 230.0f, 2.0f, true);
  EXPECT_EQ(keys_of(narrow[0], true), (Keys{"b#0"}));
}

TEST(RibbonFit, MeasuresWithinHalfAPixelAreEqual) {
  const std::vector<RibbonGroupMeasure> base{group({{tool("a#0"), tool("b#0")}})};
  const auto shifted = [&](float d) {
    std::vector<RibbonGroupMeasure> m = base;
    m[0].extra_width += d;
    m[0].min_width += d;
    for (RibbonToolMeasure& t : m[0].sections[0])
      for (Size* s : {&t.large, &t.compact}) {
        s->w += d;
        s->h += d;
      }
    return m;
  };
  EXPECT_TRUE(ribbon_measures_equal(base, shifted(0.4f)));
  EXPECT_FALSE(ribbon_measures_equal(base, shifted(0.6f)));
  std::vector<RibbonGroupMeasure> renamed = base;
  renamed[0].sections[0][1].key = k("b#1");
  EXPECT_FALSE(ribbon_measures_equal(base, renamed));
  std::vector<RibbonGroupMeasure> ranked = base;
  ranked[0].sections[0][1].shrink_rank = 1;
  EXPECT_FALSE(ribbon_measures_equal(base, ranked));
  std::vector<RibbonGroupMeasure> split = base;
  split[0].sections.push_back({});
  EXPECT_FALSE(ribbon_measures_equal(base, split));
  EXPECT_FALSE(ribbon_measures_equal(base, {}));
}

}  // namespace
}  // namespace vx::gui::chrome
