// A first session as a user goes through it, from an empty part: the ribbon's and the panes' answers to
// the clicks it takes, in French and in English.
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class SessionWindowTest : public WindowTest {
 protected:
  // Until the segment of that label is the one chosen; whether it came to be.
  bool wait_segment(const std::string& label) {
    return wait_until([&] {
      const auto s = widget("segment", label);
      return s && s->selected;
    });
  }
};

// The Parameters tool of the ribbon opens the parameters panel, the browser pane's Parameters tab, and a
// second click brings the tree back; the tool shows which of the two is on.
TEST_F(SessionWindowTest, TheRibbonsParametersToolOpensTheBrowsersParametersTabAndClosesIt) {
  start();
  const auto tool = settled_widget("ribbon-tool", "Parametres");
  ASSERT_TRUE(tool);
  ASSERT_TRUE(wait_segment("Arbre"));
  ASSERT_TRUE(wait_widget("tree-row", "p0"));
  click(*tool);
  EXPECT_TRUE(wait_segment("Parametres")) << "the panel opens in the browser pane";
  EXPECT_TRUE(wait_widget("button", "add/part")) << "with the part's parameters";
  EXPECT_TRUE(wait_until([&] {
    const auto t = widget("ribbon-tool", "Parametres");
    return t && t->selected;
  })) << "the tool is lit while its panel shows";
  click(*tool);
  EXPECT_TRUE(wait_segment("Arbre")) << "a second click closes it";
  EXPECT_TRUE(wait_widget("tree-row", "p0"));
  EXPECT_TRUE(wait_until([&] {
    const auto t = widget("ribbon-tool", "Parametres");
    return t && !t->selected;
  }));
  EXPECT_EQ(close(), 0);
}

// In English the part properties' longest label, "Supplier part number", leaves less than the fields' 150
// points in the side pane: the fields end at the pane's edge, their frames whole.
TEST_F(SessionWindowTest, ThePartPropertiesFieldsFitTheSidePaneInEnglish) {
  write_language("en");
  start();
  const auto pane = settled_widget("slot", "analysis");
  ASSERT_TRUE(pane);
  for (const char* id : {"part-properties/0", "part-properties/3"}) {
    const auto field = settled_widget("text-field", id);
    ASSERT_TRUE(field) << id;
    EXPECT_LE(field->x1, pane->x1 + 0.5f) << id << " runs past the pane";
  }
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
