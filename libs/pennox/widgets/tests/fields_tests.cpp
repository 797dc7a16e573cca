// The input widgets as a person uses them: focus by a click, typing, Enter, Escape, a click elsewhere.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::widgets {
namespace {

using pennox::Harness;

struct Kit : Harness {
  Kit() : Harness({800, 600}) {
    theme::apply_theme(ctx(), theme::Settings{theme::ThemeChoice::Paper});
    frame([](Ui&) {});
  }
  Vec2 centre(std::string_view role, std::string_view label) const {
    const auto* w = widget(role, label);
    EXPECT_TRUE(w) << role << " " << label;
    return w ? w->rect.center() : Vec2{};
  }
};

// Every frame: one text field, what it answered accumulated, and a spot to click away to.
struct TextScene {
  std::string text = "abc";
  FieldResponse seen;
  bool focus = false;
  void operator()(Ui& ui) {
    TextFieldOptions o;
    o.focus_request = &focus;
    const FieldResponse r = text_field(ui, "name", text, 120, o);
    seen.changed |= r.changed;
    seen.entered |= r.entered;
    seen.committed |= r.committed;
    seen.cancelled |= r.cancelled;
    seen.active = r.active;
  }
};

TEST(TextField, TypingEnterEscapeAndFocus) {
  {  // a click gives the focus, typed text follows every key, Enter commits
    Kit h;
    TextScene s;
    h.frames(2, std::ref(s));
    h.click(h.centre("text-field", "name"));
    h.frames(3, std::ref(s));
    EXPECT_TRUE(s.seen.active);
    h.key(GLFW_KEY_END);
    h.type("de");
    h.frames(3, std::ref(s));
    EXPECT_EQ(s.text, "abcde");
    EXPECT_TRUE(s.seen.changed);
    EXPECT_FALSE(s.seen.committed);
    h.key(GLFW_KEY_ENTER);
    h.frames(3, std::ref(s));
    EXPECT_TRUE(s.seen.entered);
    EXPECT_TRUE(s.seen.committed);
    EXPECT_FALSE(s.seen.active);
  }
  {  // Escape gives back the text held when the focus came, and is no commit
    Kit h;
    TextScene s;
    s.focus = true;
    h.frames(3, std::ref(s));
    EXPECT_TRUE(s.seen.active) << "a focus request takes the focus without a click";
    EXPECT_FALSE(s.focus) << "and is cleared";
    h.type("x");
    h.frames(3, std::ref(s));
    EXPECT_NE(s.text, "abc");
    h.key(GLFW_KEY_ESCAPE);
    h.frames(3, std::ref(s));
    EXPECT_EQ(s.text, "abc");
    EXPECT_TRUE(s.seen.cancelled);
    EXPECT_FALSE(s.seen.committed);
  }
  {  // a long text grows the string instead of being cut at a buffer
    Kit h;
    TextScene s;
    s.text.clear();
    s.focus = true;
    h.frames(3, std::ref(s));
    const std::string long_text(3000, 'q');
    h.type(long_text);
    h.frames(3, std::ref(s));
    EXPECT_EQ(s.text, long_text);
  }
}

// Keys typed as soon as a field asks for the keyboard, before the focus has come, are the field's: all of
// them, in order, replacing the value shown. Typed in the frame the field first shows, or a frame before
// it, when the code that opens it holds the keys as it does.
TEST(TextField, KeysTypedBeforeTheFocusComesAreKept) {
  for (const bool before_it_shows : {false, true}) {
    SCOPED_TRACE(before_it_shows ? "typed before it shows" : "typed as it shows");
    Kit h;
    std::string text = "40";
    bool shown = false, focus = true, entered = false;
    auto scene = [&](Ui& ui) {
      if (!shown) return ui.ctx().hold_keys();
      TextFieldOptions o;
      o.focus_request = &focus;
      o.select_all = true;
      entered |= text_field(ui, "value", text, 120, o).entered;
    };
    h.frame(scene);
    shown = true;
    if (!before_it_shows) h.frame(scene);
    h.type("60");
    h.key(GLFW_KEY_ENTER);
    h.frames(8, scene);
    EXPECT_EQ(text, "60");
    EXPECT_TRUE(entered) << "Enter was lost";
  }
}

// Ctrl+A selects the whole text, so that what is typed next replaces it: as a test gives the chord and
// as X11 does (the Ctrl key's own press without its bit, its release with it, maybe frames apart, and
// from xdotool Ctrl let go before the A).
TEST(TextField, CtrlASelectsAllSoTypingReplaces) {
  enum class Chord { Injected, X11SameFrame, X11FramesApart, X11CtrlUpFirst };
  for (const Chord chord : {Chord::Injected, Chord::X11SameFrame, Chord::X11FramesApart, Chord::X11CtrlUpFirst}) {
    Kit h;
    TextScene s;
    s.text = "p1";
    h.frames(2, std::ref(s));
    h.click(h.centre("text-field", "name"));
    h.frames(3, std::ref(s));
    ASSERT_TRUE(s.seen.active);
    pennox::InputQueue& in = h.ctx().input();
    if (chord == Chord::Injected) {
      h.key(GLFW_KEY_A, GLFW_MOD_CONTROL);
    } else if (chord == Chord::X11CtrlUpFirst) {
      in.key(GLFW_KEY_LEFT_CONTROL, true, 0);
      in.key(GLFW_KEY_A, true, GLFW_MOD_CONTROL);
      in.key(GLFW_KEY_LEFT_CONTROL, false, GLFW_MOD_CONTROL);
      in.key(GLFW_KEY_A, false, 0);
    } else {
      in.key(GLFW_KEY_LEFT_CONTROL, true, 0);
      if (chord == Chord::X11FramesApart) h.frames(2, std::ref(s));
      in.key(GLFW_KEY_A, true, GLFW_MOD_CONTROL);
      if (chord == Chord::X11FramesApart) h.frames(2, std::ref(s));
      in.key(GLFW_KEY_A, false, GLFW_MOD_CONTROL);
      in.key(GLFW_KEY_LEFT_CONTROL, false, GLFW_MOD_CONTROL);
    }
    h.frames(3, std::ref(s));
    h.type("h");
    h.frames(3, std::ref(s));
    EXPECT_EQ(s.text, "h") << static_cast<int>(chord);
  }
}

TEST(NumberField, TypedTextIsReadOnCommit) {
  struct Case {
    const char* typed;
    double expected;
    bool changed;
  };
  for (const Case c : {Case{"2,5", 2.5, true}, Case{" 12.25 ", 12.25, true}, Case{"+3", 3, true}, Case{"abc", 7, false},
                       Case{"", 7, false}, Case{"1e9", 100, true}, Case{"-4", -1, true}, Case{"7", 7, false}}) {
    Kit h;
    double value = 7;
    bool focus = true, changed = false;
    NumberFieldOptions o;
    o.min = -1;
    o.max = 100;
    o.focus_request = &focus;
    auto scene = [&](Ui& ui) { changed |= number_field(ui, "depth", value, 80, o).changed; };
    h.frames(3, scene);
    // the field selects all when the focus comes, so the typed text replaces the value
    h.type(c.typed);
    h.frames(3, scene);
    EXPECT_EQ(value, 7) << "nothing is read before the commit: " << c.typed;
    h.key(GLFW_KEY_ENTER);
    h.frames(3, scene);
    EXPECT_EQ(value, c.expected) << c.typed;
    EXPECT_EQ(changed, c.changed) << c.typed;
  }
}

TEST(NumberField, AClickElsewhereCommitsAndTheValueShowsTrimmed) {
  Kit h;
  double value = 10;
  bool focus = true;
  NumberFieldOptions o;
  o.focus_request = &focus;
  o.decimals = 3;
  auto scene = [&](Ui& ui) { (void)number_field(ui, "width", value, 80, o); };
  h.frames(3, scene);
  h.type("2.71828");
  h.frames(3, scene);
  h.click({700, 500});
  h.frames(3, scene);
  EXPECT_DOUBLE_EQ(value, 2.71828) << "the value keeps every digit typed";
  EXPECT_EQ(trimmed_number(value, 3), "2.718");
  EXPECT_EQ(trimmed_number(2.5, 6), "2.5");
  EXPECT_EQ(trimmed_number(-0.0000001, 3), "0");
  EXPECT_EQ(trimmed_number(40, 2), "40");
}

TEST(ChoiceWidgets, CheckBoxDropDownAndContextMenu) {
  Kit h;
  bool on = false;
  std::size_t index = 0;
  const std::array<std::string, 3> items{"mm", "deg", "-"};
  std::vector<std::string> picked;
  int toggles = 0, choices = 0;
  auto scene = [&](Ui& ui) {
    toggles += check_box(ui, "mirror", "Symetrie", on);
    choices += drop_down(ui, "unit", index, items, 90);
    const Response target = ui.label("target", ui.style().font("Body"), Color{}, 0.0f, pennox::Sense::Click);
    register_widget(ui, "label", "target", target);
    (void)context_menu(ui, "row-menu", target, [&](Ui& m) {
      if (menu_item(m, "", "Renommer").clicked) picked.push_back("rename");
    });
  };
  h.frames(2, scene);
  h.click(h.centre("check-box", "mirror"));
  h.frames(2, scene);
  EXPECT_TRUE(on);
  EXPECT_TRUE(h.widget("check-box", "mirror")->selected);
  h.click(h.centre("check-box", "mirror"));
  h.frames(2, scene);
  EXPECT_FALSE(on);
  EXPECT_EQ(toggles, 2);

  h.click(h.centre("drop-down", "unit"));
  h.frames(3, scene);
  h.click(h.centre("menu_check", "deg"));
  h.frames(3, scene);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(choices, 1);
  EXPECT_FALSE(h.widget("menu_check", "deg")) << "the list closes after a choice";

  const Vec2 at = h.centre("label", "target");
  h.move(at);
  h.press(1);
  h.release(1);
  h.frames(3, scene);
  const auto* row = h.widget("menu_item", "Renommer");
  ASSERT_TRUE(row) << "a right click opens the menu";
  EXPECT_NEAR(row->rect.x0, at.x, 12.0f) << "at the pointer";
  h.click({700, 550});
  h.frames(3, scene);
  EXPECT_FALSE(h.widget("menu_item", "Renommer")) << "a press elsewhere closes it";
  h.move(at);
  h.press(1);
  h.release(1);
  h.frames(3, scene);
  h.click(h.centre("menu_item", "Renommer"));
  h.frames(3, scene);
  EXPECT_EQ(picked, std::vector<std::string>{"rename"});
  EXPECT_FALSE(h.widget("menu_item", "Renommer"));
}

// A click on the entry already chosen says nothing, unless the caller asks to hear of it.
TEST(ChoiceWidgets, ADropDownReportsTheChosenEntryClickedAgainOnlyWhenAsked) {
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "asked" : "not asked");
    Kit h;
    std::size_t index = 1;
    const std::array<std::string, 3> items{"mm", "deg", "-"};
    int choices = 0;
    auto scene = [&](Ui& ui) { choices += drop_down(ui, "unit", index, items, 90, items[index], {}, {}, again); };
    h.frames(2, scene);
    h.click(h.centre("drop-down", "unit"));
    h.frames(3, scene);
    ASSERT_TRUE(h.widget("menu_check", "deg"));
    EXPECT_TRUE(h.widget("menu_check", "deg")->selected);
    h.click(h.centre("menu_check", "deg"));
    h.frames(3, scene);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(choices, again ? 1 : 0);
    EXPECT_FALSE(h.widget("menu_check", "deg")) << "the list closes either way";
  }
}

}  // namespace
}  // namespace vx::widgets
