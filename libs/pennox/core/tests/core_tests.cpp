#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <atomic>
#include <cstring>
#include <functional>
#include <ios>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pennox/core/child_window.hpp"
#include "pennox/core/glyph_ranges.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/kept_region.hpp"
#include "pennox/core/paint_replay.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/core/shapes.hpp"

namespace vx::pennox {
namespace {

using namespace std::chrono_literals;

TEST(InputQueue, OneTransitionPerKeyAndButtonPerFrame) {
  InputQueue q;
  q.mouse_move({5, 5});
  q.mouse_button(0, true, 0);
  q.mouse_button(0, false, 0);
  q.key(GLFW_KEY_A, true, 0);
  q.key(GLFW_KEY_A, false, 0);
  FrameInput first = q.take_frame();
  ASSERT_EQ(first.events().size(), 2u);  // the move and the press; the release waits
  EXPECT_TRUE(first.events()[1].down);
  // What a driver reads back: the pointer and the button transitions the frames took, not the queued ones.
  EXPECT_EQ(q.pointer_taken().x, 5.0f);
  EXPECT_EQ(q.buttons_taken(), 1u);
  FrameInput second = q.take_frame();
  EXPECT_EQ(q.buttons_taken(), 2u);
  ASSERT_EQ(second.events().size(), 2u);  // the button's release, the key's press
  EXPECT_EQ(second.events()[0].kind, EventKind::MouseButton);
  EXPECT_FALSE(second.events()[0].down);
  EXPECT_TRUE(second.pressed(GLFW_KEY_A));
  EXPECT_EQ(q.take_frame().events().size(), 1u);
  EXPECT_FALSE(q.pending());
}

TEST(InputQueue, ShortcutsAreTakenBeforeImGuiAndConsumedOnce) {
  InputQueue q;
  q.set_shortcuts({{GLFW_KEY_EQUAL, GLFW_MOD_CONTROL}});
  q.key(GLFW_KEY_EQUAL, true, GLFW_MOD_CONTROL);
  q.key(GLFW_KEY_B, true, GLFW_MOD_CONTROL);
  q.inject_text("é");
  FrameInput f = q.take_frame();
  EXPECT_TRUE(f.events()[0].shortcut);
  EXPECT_FALSE(f.events()[1].shortcut);
  EXPECT_FALSE(f.consume({GLFW_KEY_EQUAL, 0}));  // modifiers must match exactly
  EXPECT_TRUE(f.consume({GLFW_KEY_EQUAL, GLFW_MOD_CONTROL}));
  EXPECT_FALSE(f.consume({GLFW_KEY_EQUAL, GLFW_MOD_CONTROL}));
  ASSERT_EQ(f.events().back().kind, EventKind::Text);
  EXPECT_EQ(f.events().back().codepoint, 0xE9u);

  ImGuiContext* g = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  feed_imgui(io, f);
  EXPECT_FALSE(io.KeysDown[GLFW_KEY_EQUAL]);
  EXPECT_TRUE(io.KeysDown[GLFW_KEY_B]);
  ImGui::DestroyContext(g);
}

// A modifier key's own press comes without its bit (X11), its release with it; a button carries the
// modifiers held. ImGui sees the modifier held from its press to its release.
TEST(InputQueue, ModifiersFollowTheirOwnKeysAndTheButtons) {
  ImGuiContext* g = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  const auto fed = [&](const std::function<void(InputQueue&)>& events) {
    InputQueue q;
    events(q);
    while (q.pending()) feed_imgui(io, q.take_frame());
  };
  fed([](InputQueue& q) { q.key(GLFW_KEY_LEFT_SHIFT, true, 0); });
  EXPECT_TRUE(io.KeyShift);
  fed([](InputQueue& q) { q.mouse_button(0, true, GLFW_MOD_SHIFT); });
  EXPECT_TRUE(io.KeyShift);
  fed([](InputQueue& q) { q.key(GLFW_KEY_RIGHT_CONTROL, true, GLFW_MOD_SHIFT); });
  EXPECT_TRUE(io.KeyShift && io.KeyCtrl);
  fed([](InputQueue& q) { q.key(GLFW_KEY_LEFT_SHIFT, false, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL); });
  EXPECT_FALSE(io.KeyShift);
  EXPECT_TRUE(io.KeyCtrl);
  // A button pressed with Alt held while the window had no key focus.
  fed([](InputQueue& q) { q.mouse_button(1, true, GLFW_MOD_ALT); });
  EXPECT_TRUE(io.KeyAlt);
  EXPECT_FALSE(io.KeyCtrl);
  ImGui::DestroyContext(g);
}

// ImGui reads one set of modifiers per frame, so a key's press and a later modifier change never share
// one: xdotool's Ctrl+A lets Ctrl go before the A, and an injected chord lets its modifiers go with it.
TEST(InputQueue, AKeyPressKeepsItsModifiersForItsFrame) {
  InputQueue q;
  q.key(GLFW_KEY_LEFT_CONTROL, true, 0);
  q.key(GLFW_KEY_A, true, GLFW_MOD_CONTROL);
  q.key(GLFW_KEY_LEFT_CONTROL, false, GLFW_MOD_CONTROL);
  q.key(GLFW_KEY_A, false, 0);
  q.inject_key(GLFW_KEY_C, GLFW_MOD_CONTROL);
  q.inject_text("x");
  ImGuiContext* g = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  std::vector<std::array<bool, 3>> frames;  // per frame: A held, C held, Ctrl held
  while (q.pending()) {
    feed_imgui(io, q.take_frame());
    frames.push_back({io.KeysDown[GLFW_KEY_A], io.KeysDown[GLFW_KEY_C], io.KeyCtrl});
  }
  const std::vector<std::array<bool, 3>> want{{true, false, true}, {false, true, true}, {false, false, false}};
  EXPECT_EQ(frames, want) << "Ctrl+A; its releases and Ctrl+C injected; C's release with the typed text";
  ImGui::DestroyContext(g);
}

TEST(InputQueue, BrokenUtf8GivesReplacementCharacters) {
  InputQueue q;
  q.inject_text(std::string_view("a\xC3", 2));
  FrameInput f = q.take_frame();
  ASSERT_EQ(f.events().size(), 2u);
  EXPECT_EQ(f.events()[1].codepoint, 0xFFFDu);
}

TEST(RepaintScheduler, EarliestDeadlineWakesAndInputGivesTwoFrames) {
  std::atomic<int> wakes = 0;
  RepaintScheduler s([&] { ++wakes; });
  const auto t0 = RepaintScheduler::Clock::now();
  EXPECT_FALSE(s.wait_for(t0).has_value());
  s.request_at(t0 + 3s);
  s.request_at(t0 + 5s);  // later than the one waited for: no wake
  s.request_at(t0 + 1s);
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(*s.next_deadline(), t0 + 1s);
  EXPECT_EQ(*s.wait_for(t0), 1s);
  EXPECT_FALSE(s.due(t0));
  s.frame_drawn(t0 + 1s);
  EXPECT_EQ(*s.next_deadline(), t0 + 3s);
  s.after_input();
  EXPECT_TRUE(s.due(t0));
  s.frame_drawn(t0);
  EXPECT_TRUE(s.due(t0));
  s.frame_drawn(t0);
  EXPECT_FALSE(s.due(t0));
  // From another thread, as a background job asks.
  std::thread([&] { s.request_at(t0); }).join();
  EXPECT_TRUE(s.due(t0));
}

TEST(Memory, TypedValuesAndPersistedOnesThroughTheIniFile) {
  Context ctx;
  ctx.memory().get<int>(7, 3) += 1;
  EXPECT_EQ(ctx.memory().get<int>(7), 4);
  EXPECT_EQ(ctx.memory().find<float>(7), nullptr);  // another type, another value
  ctx.memory().persisted<float>(0xABCDu, 200.5f);
  ctx.memory().persisted<std::string>(12, "a\nb");
  ctx.memory().persisted<Vec2>(13, {1.5f, -2.0f});
  ImGui::SetCurrentContext(ctx.imgui());
  const std::string ini = ImGui::SaveIniSettingsToMemory();
  EXPECT_NE(ini.find("[Pennox][Memory]\n0000000C=s:a b\n0000000D=v:1.5,-2\n0000ABCD=f:200.5\n"), std::string::npos)
      << ini;
  Context other;
  ImGui::SetCurrentContext(other.imgui());
  ImGui::LoadIniSettingsFromMemory(ini.c_str());
  ASSERT_NE(other.memory().find_persisted<float>(0xABCDu), nullptr);
  EXPECT_EQ(*other.memory().find_persisted<float>(0xABCDu), 200.5f);
  EXPECT_EQ(other.memory().find_persisted<Vec2>(13)->y, -2.0f);
  EXPECT_EQ(*other.memory().find_persisted<std::string>(12), "a b");
}

// Callers hold references to several values at once while asking for more: thousands of values under
// ids of every kind, two types per id, removals between them, and each reference stays where it was.
TEST(Memory, ValuesStayPutThroughGrowthAndRemovalAndTypesStayApart) {
  Memory m;
  std::vector<int*> ints;
  std::vector<std::string*> texts;
  for (Id id = 0; id < 3000; ++id) {
    ints.push_back(&m.get<int>(id * 2654435761u, static_cast<int>(id)));
    texts.push_back(&m.get<std::string>(id * 2654435761u, "t" + std::to_string(id)));
  }
  for (Id id = 0; id < 3000; id += 3) m.remove<int>(id * 2654435761u);
  for (Id id = 5000; id < 6000; ++id) m.get<int>(id, -1);  // reuses the removed places
  for (Id id = 0; id < 3000; ++id) {
    const Id key = id * 2654435761u;
    ASSERT_EQ(m.find<std::string>(key), texts[id]) << id;
    EXPECT_EQ(*texts[id], "t" + std::to_string(id));
    if (id % 3 == 0) {
      EXPECT_EQ(m.find<int>(key), nullptr) << id;
    } else {
      ASSERT_EQ(m.find<int>(key), ints[id]) << id;
      EXPECT_EQ(*ints[id], static_cast<int>(id));
    }
  }
  EXPECT_EQ(m.get<int>(0, 9), 9) << "a removed value is made afresh";
  EXPECT_EQ(*m.find<int>(5999), -1);
  EXPECT_EQ(m.find<float>(5999), nullptr);
}

// Ids are ImGui's own hashes (ImGui's widgets and the saved settings hold them): texts of every length,
// with and without ImGui's "###", and numbers, under several seeds.
TEST(Ids, HashesAreImGuisOwn) {
  const std::string long_text(100, 'x');
  for (const Id seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    for (const std::string_view text :
         {std::string_view("a"), std::string_view("ribbon"), std::string_view("vextrel-operation-log-shown"),
          std::string_view("exactly8"), std::string_view("Label###id"), std::string_view("##hidden"),
          std::string_view("#"), std::string_view("\xc3\xa9t\xc3\xa9"), std::string_view(long_text)})
      EXPECT_EQ(hash_id(seed, text), ImHashStr(text.data(), text.size(), seed)) << seed << " " << text;
    EXPECT_EQ(hash_id(seed, std::string_view("")), ImHashStr("", 0, seed));
    for (const std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{42} << 32, ~std::uint64_t{0},
                                  std::uint64_t{0x0123456789ABCDEFull}})
      EXPECT_EQ(hash_id(seed, v), ImHashData(&v, sizeof v, seed)) << seed << " " << v;
    // Every length up to five steps of eight, so that every short tail is met, and a '#' at each place of
    // a text of every length up to 17 (ImGui's own hash then, "###" or not).
    std::string text;
    for (std::size_t n = 0; n <= 40; ++n, text += static_cast<char>('a' + n * 7 % 26 + (n % 3 == 0 ? 0x80 : 0)))
      EXPECT_EQ(hash_id(seed, text), ImHashStr(text.data(), text.size(), seed)) << seed << " " << n;
    for (std::size_t n = 1; n <= 17; ++n)
      for (std::size_t at = 0; at < n; ++at)
        for (const std::string_view mark : {"#", "###"}) {
          std::string t = std::string(n, 'k').replace(at, 1, mark);
          EXPECT_EQ(hash_id(seed, t), ImHashStr(t.data(), t.size(), seed)) << seed << " " << t;
        }
  }
}

// A text known when compiling gives the id the text gives at run time, under any seed and at every tail's
// length (the seed is run through the text's length in zero bytes).
TEST(Ids, CompiledTextsGiveTheSameIds) {
  const auto same = [](auto compiled, std::string_view text) {
    for (const Id seed : {0u, 1u, 0x80u, 0xDEADBEEFu, 0xFFFFFFFFu, 0x12345678u})
      EXPECT_EQ(compiled(seed), ImHashStr(text.data(), text.size(), seed)) << seed << " " << text;
  };
  same([](Id s) { return hash_id<"">(s); }, "");
  same([](Id s) { return hash_id<"a">(s); }, "a");
  same([](Id s) { return hash_id<"ey">(s); }, "ey");
  same([](Id s) { return hash_id<"eye">(s); }, "eye");
  same([](Id s) { return hash_id<"grip">(s); }, "grip");
  same([](Id s) { return hash_id<"chevr">(s); }, "chevr");
  same([](Id s) { return hash_id<"chevro">(s); }, "chevro");
  same([](Id s) { return hash_id<"chevron">(s); }, "chevron");
  same([](Id s) { return hash_id<"exactly8">(s); }, "exactly8");
  same([](Id s) { return hash_id<"##hidden">(s); }, "##hidden");
  same([](Id s) { return hash_id<"\xc3\xa9t\xc3\xa9">(s); }, "\xc3\xa9t\xc3\xa9");
  same([](Id s) { return hash_id<"vextrel-workspace-tab">(s); }, "vextrel-workspace-tab");
  same([](Id s) { return hash_id<"vextrel-operation-log-shown">(s); }, "vextrel-operation-log-shown");
  same([](Id s) { return hash_id<"sixteen-letters!">(s); }, "sixteen-letters!");
}

// A content callable is called where it lies, never copied: a stateful callable's changes are its own,
// a std::function is called through, and results and references come back.
TEST(FunctionRef, CallsTheCallableItselfAndReturnsItsResult) {
  struct Counter {
    int calls = 0;
    int operator()(int v) { return ++calls * 100 + v; }
  } counter;
  const auto call = [](FunctionRef<int(int)> f, int v) { return f(v); };
  EXPECT_EQ(call(counter, 1), 101);
  EXPECT_EQ(call(counter, 2), 202);
  EXPECT_EQ(counter.calls, 2);
  const std::function<int(int)> held = [](int v) { return v + 7; };
  EXPECT_EQ(call(held, 1), 8);
  int seen = 0;
  const FunctionRef<int(int)> outer = counter;
  EXPECT_EQ(call(outer, 3), 303) << "a reference passed on calls the same callable";
  std::string text = "ab";
  const auto append = [](FunctionRef<void(std::string&)> f, std::string& t) { f(t); };
  append([&seen](std::string& t) { t += "c", ++seen; }, text);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(seen, 1);
}

// A child window made by the toolkit is ImGui's own: the same name, id, place, size and fit, and its parent's
// cursor where ImGui leaves it, a frame after another, named or by id, with and without a border.
TEST(ChildWindow, IsTheOneImGuiMakes) {
  struct Seen {
    std::string name;
    ImGuiID id = 0, child_id = 0;
    ImVec2 pos, size, after;
    int fit = 0;
    float border = 0.0f;
    bool operator==(const Seen& o) const {
      return name == o.name && id == o.id && child_id == o.child_id && pos.x == o.pos.x && pos.y == o.pos.y &&
             size.x == o.size.x && size.y == o.size.y && after.x == o.after.x && after.y == o.after.y && fit == o.fit &&
             border == o.border;
    }
  };
  auto run = [](bool ours) {
    Harness h;
    std::vector<Seen> seen;
    h.frames(2, [&](Ui&) {
      seen.clear();
      const auto one = [&](auto&& begin) {
        begin();
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        Seen s{w->Name, w->ID, w->ChildId, w->Pos, w->Size, {}, w->AutoFitChildAxises, w->WindowBorderSize};
        ImGui::Text("content");
        ImGui::EndChild();
        s.after = ImGui::GetCursorScreenPos();
        seen.push_back(s);
      };
      ImGui::SetCursorScreenPos({40.0f, 30.0f});
      one([&] { ours ? (void)begin_child("rows", {200.5f, 0.0f}) : (void)ImGui::BeginChild("rows", {200.5f, 0.0f}); });
      one([&] {
        ours ? (void)begin_child(0xC0FFEEu, {-20.0f, 80.0f}, true, ImGuiWindowFlags_NoScrollbar)
             : (void)ImGui::BeginChild(0xC0FFEEu, {-20.0f, 80.0f}, true, ImGuiWindowFlags_NoScrollbar);
      });
      one([&] { ours ? (void)begin_child("rows##2", {0.0f, 0.0f}) : (void)ImGui::BeginChild("rows##2", {0.0f, 0.0f}); });
    });
    return seen;
  };
  const std::vector<Seen> ours = run(true), imgui = run(false);
  ASSERT_EQ(ours.size(), 3u);
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_TRUE(ours[i] == imgui[i]) << i << ": " << ours[i].name << " / " << imgui[i].name;
}

// The responses and claims of a pass live in a table that is emptied, not freed, between passes: what
// a pass answered is found in the next one only, however many widgets grew it meanwhile.
TEST(IdTable, EachClearEmptiesItAndGrowingKeepsEveryValue) {
  IdTable<int> t;
  for (Id id = 1; id <= 3000; ++id) t[id * 7919u] = static_cast<int>(id);
  EXPECT_EQ(t.size(), 3000u);
  for (Id id = 1; id <= 3000; ++id) ASSERT_EQ(*t.find(id * 7919u), static_cast<int>(id)) << id;
  EXPECT_EQ(t.find(5), nullptr);
  t.clear();
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(t.find(7919u), nullptr);
  EXPECT_EQ(t[7919u], 0) << "a value made after a clear starts afresh";
  IdTable<int> other;
  other[0] = 4;  // 0 is an id like another
  t.swap(other);
  EXPECT_EQ(*t.find(0), 4);
  EXPECT_EQ(*other.find(7919u), 0);
}

TEST(Memory, ResponsesOfThePreviousPassOnly) {
  Harness h;
  int frame = 0;
  auto build = [&](Ui& ui) {
    if (frame++ < 2) (void)ui.interact(Rect{0, 0, 10, 10}, 42, Sense::Click);
  };
  h.frame(build);
  ASSERT_NE(h.ctx().memory().previous(42), nullptr);
  EXPECT_EQ(h.ctx().memory().previous(42)->rect.x1, 10.0f);
  h.frame(build);
  h.frame(build);
  EXPECT_EQ(h.ctx().memory().previous(42), nullptr) << "a widget gone is gone from the memory";
}

// Widths are remembered by where the text lies: the same buffer holding another text is measured anew.
TEST(Fonts, AReusedBufferIsMeasuredAgain) {
  Harness h;
  std::string text = "\xc3\xa9\xc3\xa9";  // two glyphs in four bytes
  float two = 0.0f, four = 0.0f;
  h.frames(2, [&](Ui& ui) { two = ui.text_size(ui.style().font("Body"), text).x; });
  text.replace(0, 4, "abcd");  // the same buffer and length, four glyphs
  h.frame([&](Ui& ui) { four = ui.text_size(ui.style().font("Body"), text).x; });
  EXPECT_GT(two, 0.0f);
  EXPECT_GT(four, two * 1.5f);
}

// Widths are remembered by their text: another buffer holding the same text measures the same, and the
// same text at another size or spacing is measured for it.
TEST(Fonts, TheSameTextMeasuresTheSameWhereverItLies) {
  Harness h;
  Vec2 first, second, larger, spaced;
  h.frames(2, [&](Ui& ui) {
    const FontId body = ui.style().font("Body");
    const std::string a = "Reconstruire tout";
    first = ui.text_size(body, a);
    const std::string b = a;
    second = ui.text_size(body, b);
    larger = ui.text_size({body.family, body.size * 2.0f}, b);
    spaced = ui.text_size(body, b, 3.0f);
  });
  EXPECT_GT(first.x, 0.0f);
  EXPECT_EQ(first.x, second.x);
  EXPECT_GT(larger.x, first.x * 1.5f);
  EXPECT_FLOAT_EQ(spaced.x, first.x + 3.0f * 16.0f);
}

// Texts of one length with the same ends fall on the same place (the place is hashed from the ends): a
// letter changed anywhere between them is measured for itself, at every length up to past four words.
TEST(Fonts, TextsDifferingOnlyInsideAreMeasuredApart) {
  Harness h;
  h.frames(2, [&](Ui& ui) {
    const FontId body = ui.style().font("Body");
    for (std::size_t n = 4; n <= 40; ++n)
      for (std::size_t at = 1; at + 2 < n; ++at) {
        const std::string plain(n, 'i');
        std::string fewer = plain;
        fewer.replace(at, 2, "\xc3\xa9");  // two letters become one in the same two bytes
        const float a = ui.text_size(body, plain).x, b = ui.text_size(body, fewer).x;
        EXPECT_LT(b, a) << n << " " << at;
        EXPECT_EQ(ui.text_size(body, plain).x, a) << n << " " << at;
      }
  });
}

// Pixel sizes round half away from zero, at least one pixel and at most 512.
TEST(FontCache, PixelSizesRoundHalfAwayWithinTheirBounds) {
  FontCache fonts;
  struct Case {
    float ppp, points;
    int px;
  };
  for (const Case c : {Case{1.0f, 12.5f, 13}, {1.0f, 12.49f, 12}, {1.25f, 10.0f, 13}, {1.0f, 0.2f, 1}, {1.0f, 0.5f, 1},
                       {1.0f, 1.5f, 2}, {2.0f, 300.0f, 512}, {1.0f, 512.4f, 512}, {1.0f, std::nanf(""), 1}}) {
    fonts.set_pixels_per_point(c.ppp);
    EXPECT_EQ(fonts.pixel_size(c.points), c.px) << c.ppp << " x " << c.points;
  }
}

// The signs the interface writes are baked: one outside the atlas's ranges draws as "?" (the draft
// legend's "Draft ≥ 1.0°" read "Draft ? 1.0°").
TEST(Fonts, TheInterfacesSignsAreBaked) {
  for (const std::uint32_t c : {0x2265u /* ≥ */, 0x2264u /* ≤ */, 0x22A5u /* ⊥ */, 0x00B0u /* ° */, 0x00D7u /* × */,
                                0x00B7u /* · */, 0x2192u /* → */, 0x2713u /* ✓ */, 0x2026u /* … */, 0x00E9u /* é */})
    EXPECT_TRUE(glyph_baked(c)) << std::hex << c;
  EXPECT_FALSE(glyph_baked(0x4E00u));  // the ranges stay small: no CJK
}

// Entries of a pass keep their strings for the next: a shorter label must not keep the longer one's tail.
// Texts of every length, each into an entry that held another length in the pass before.
TEST(Registry, EntriesTakeEachLengthWhole) {
  Harness h;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOP";
  for (const std::size_t n : {0u, 1u, 3u, 2u, 4u, 7u, 5u, 8u, 9u, 16u, 15u, 17u, 12u, 40u, 6u, 0u}) {
    const std::string label = letters.substr(n % 7, n);
    const std::string role = letters.substr(0, 16 - std::min<std::size_t>(n, 16));
    h.frame([&](Ui&) { h.ctx().register_widget(1, role, label, Rect{}, false, false, false, true, false); });
    ASSERT_EQ(h.ctx().widgets().size(), 1u);
    EXPECT_EQ(h.ctx().widgets()[0].label, label) << n;
    EXPECT_EQ(h.ctx().widgets()[0].role, role) << n;
  }
}

TEST(Registry, EntriesReusedFromPassToPassHoldOnlyThisPassesTexts) {
  Harness h;
  h.frame([&](Ui&) {
    h.ctx().register_widget(1, "button", "a long label that needs the heap", Rect{0, 0, 5, 5}, true, false, false,
                            true, true);
    h.ctx().register_widget({2, "row", "second", Rect{}, false});
  });
  h.frame([&](Ui&) { h.ctx().register_widget(3, "row", "x", Rect{1, 1, 2, 2}, false, false, false, false, false); });
  ASSERT_EQ(h.ctx().widgets().size(), 1u);
  const WidgetInfo& w = h.ctx().widgets()[0];
  EXPECT_EQ(w.id, 3u);
  EXPECT_EQ(w.role, "row");
  EXPECT_EQ(w.label, "x");
  EXPECT_FALSE(w.selected);
  EXPECT_FALSE(w.enabled);
  EXPECT_EQ(h.widget("row", "second"), nullptr);
}

TEST(Layout, SpacingGoesBetweenItemsNeverBesideSpaces) {
  Harness h;
  h.frame([](Ui& ui) {
    ui.set_spacing({8, 6});
    const float y0 = ui.cursor().y;
    ui.add_space(6);
    ui.allocate({100, 1});
    ui.add_space(6);
    EXPECT_EQ(ui.cursor().y - y0, 13.0f);
    const Rect a = ui.allocate({10, 10});
    const Rect b = ui.allocate({10, 10});
    EXPECT_EQ(b.y0 - a.y1, 6.0f);
  });
}

TEST(Layout, RowsCentreAcrossAndRightToLeftPlacesMeasuredWidths) {
  Harness h;
  h.frame([](Ui& ui) {
    ui.set_spacing({2, 0});
    Ui row = ui.child(Rect{100, 100, 300, 124}, Layout::rtl());
    const Rect a = row.allocate({30, 10});
    const Rect b = row.allocate({20, 14});
    EXPECT_EQ(a, (Rect{270, 107, 300, 117}));
    EXPECT_EQ(b, (Rect{248, 105, 268, 119}));
    Ui ltr = ui.child(Rect{0, 0, 200, 24}, Layout::row());
    const Rect tall = ltr.allocate({10, 40});  // taller than the row: it grows downwards
    EXPECT_EQ(tall.y0, 0.0f);
    EXPECT_EQ(ltr.max_rect().y1, 40.0f);
  });
}

TEST(Layout, PanelsCarveInDeclarationOrderAndResizableOnesRememberOneSizePerId) {
  Harness h({1000, 600});
  auto build = [](float default_width) {
    return [default_width](Ui& root) {
      show_panel(root, {.name = "top", .edge = Edge::Top, .default_size = 30, .min_size = 30, .max_size = 30}, [](Ui&) {});
      show_panel(root, {.name = "top2", .edge = Edge::Top, .default_size = 30, .min_size = 30, .max_size = 30},
                 [](Ui&) {});
      show_panel(root,
                 {.name = "side", .edge = Edge::Left, .default_size = default_width,
                  .min_size = std::min(default_width, 96.0f), .resizable = true},
                 [](Ui& ui) { ui.allocate({10, 900}); });
    };
  };
  h.frame(build(272));
  EXPECT_EQ(h.widget("panel", "top")->rect, (Rect{0, 0, 1000, 30}));
  EXPECT_EQ(h.widget("panel", "top2")->rect, (Rect{0, 30, 1000, 60}));
  EXPECT_EQ(h.widget("panel", "side")->rect, (Rect{0, 60, 272, 600}));
  // Drag the grip far to the left: it stops at the minimum.
  h.move({270, 300});
  h.frame(build(272));
  h.press();
  h.frame(build(272));
  h.move({20, 300});
  h.frames(2, build(272));
  EXPECT_EQ(h.widget("panel", "side")->rect.width(), 96.0f);
  h.move({200, 300});
  h.frames(2, build(272));
  h.release();
  h.frames(2, build(80));  // another caller's default: the remembered width stays
  EXPECT_EQ(h.widget("panel", "side")->rect.width(), 200.0f);
}

TEST(Frame, PassesRunAgainWithoutNewInputAndClicksFireOnce) {
  Harness h;
  int clicks = 0, passes = 0;
  auto build = [&](Ui& ui) {
    ++passes;
    const Id id = hash_id(ui.id(), std::string_view("b"));
    if (ui.interact(Rect{10, 10, 50, 30}, id, Sense::Click).clicked) ++clicks;
    if (ui.ctx().pass() == 0) ui.ctx().request_pass();
  };
  h.frame(build);  // ImGui finds the hovered window among the previous frame's
  h.click({20, 20});
  h.frames(3, build);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(passes, 8);
}

// A pass asked for by a frame's third is not lost: the next frame comes without input and runs it. A
// layout that never settles stops asking for frames after a few.
TEST(Frame, APassAskedForByTheLastOneBringsTheNextFrame) {
  Harness h;
  const auto due = [&] { return h.ctx().repaint().due(h.ctx().now()); };
  h.frames(3, [](Ui&) {});
  ASSERT_FALSE(due());
  int asks = 3;
  const auto settling = [&](Ui& ui) {
    if (asks > 0) --asks, ui.ctx().request_pass();
  };
  h.frame(settling);
  EXPECT_EQ(asks, 0);
  EXPECT_TRUE(due()) << "the third pass asked for a fourth";
  h.frame(settling);
  EXPECT_FALSE(due());
  int frames = 0;
  for (; frames < 20 && (frames == 0 || due()); ++frames) h.frame([](Ui& ui) { ui.ctx().request_pass(); });
  EXPECT_LT(frames, 20) << "a layout that never settles keeps the window drawing";
}

// Only a frame's last pass is drawn: once a pass asks for another, what it paints stays out of its draw
// lists (fills, outlines, texts, a frame's fill behind), and the frame draws what one pass would.
TEST(Frame, APassFollowedByAnotherPaintsNothingOnceItAsksAndTheFrameDrawsTheSame) {
  struct Drawn {
    std::vector<int> grew;  // by pass: the vertices the shapes after the ask added
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::size_t shapes = 0;
  };
  auto draw = [](bool ask) {
    Harness h;
    Drawn d;
    auto build = [&](Ui& ui) {
      const FontId font{-1, 13};
      ui.paint(Shape::filled({10, 10, 120, 40}, {10, 20, 30, 255}, 4.0f));
      ui.paint_text({10, 50, 200, 65}, "avant", font, {0, 0, 0, 255});
      if (ask && ui.ctx().pass() == 0) ui.ctx().request_pass();
      const int before = ui.draw_list().VtxBuffer.Size;
      {
        Ui::Behind behind(ui);
        ui.paint(Shape::stroked({5, 70, 300, 120}, {0, 0, 0, 255}, 1.5f, 6.0f));
        ui.paint_text({10, 80, 200, 95}, "apr\u00E8s", font, {0, 0, 0, 255});
        behind.paint(Shape::filled({5, 70, 300, 120}, {200, 200, 200, 255}));
      }
      d.grew.push_back(ui.draw_list().VtxBuffer.Size - before);
    };
    h.frames(3, build);  // the shapes painted again are copied from the second frame on
    d.shapes = h.ctx().shapes().size();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(h.ctx().imgui());
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
      const ImDrawList& list = *data->CmdLists[i];
      d.vertices.insert(d.vertices.end(), list.VtxBuffer.begin(), list.VtxBuffer.end());
      d.indices.insert(d.indices.end(), list.IdxBuffer.begin(), list.IdxBuffer.end());
    }
    ImGui::SetCurrentContext(previous);
    return d;
  };
  const Drawn once = draw(false), twice = draw(true);
  ASSERT_EQ(once.grew.size(), 3u);
  ASSERT_GT(once.grew[0], 0);
  EXPECT_EQ(once.grew, (std::vector<int>{once.grew[0], once.grew[0], once.grew[0]}));
  EXPECT_EQ(twice.grew, (std::vector<int>{0, once.grew[0], 0, once.grew[0], 0, once.grew[0]}));
  EXPECT_EQ(twice.shapes, once.shapes);
  ASSERT_EQ(twice.vertices.size(), once.vertices.size());
  EXPECT_EQ(std::memcmp(twice.vertices.data(), once.vertices.data(), once.vertices.size() * sizeof(ImDrawVert)), 0);
  EXPECT_EQ(twice.indices, once.indices);
}

TEST(Frame, RepeatedIdsAreSaltedAndPreviousResponsesLagOneFrame) {
  Harness h;
  std::vector<Response> seen;
  auto build = [&](Ui& ui) {
    seen.clear();
    for (float y : {0.0f, 40.0f}) {
      const Id id = ui.ctx().claim_id(hash_id(ui.id(), std::string_view("same")));
      const Response* before = ui.ctx().memory().previous(id);
      seen.push_back(before ? *before : Response{});
      ui.interact(Rect{0, y, 100, y + 30}, id, Sense::Click);
    }
  };
  h.frame([](Ui&) {});
  h.move({10, 10});
  h.frame(build);
  EXPECT_FALSE(seen[0].hovered);  // nothing remembered on the first frame
  h.frame(build);
  EXPECT_TRUE(seen[0].hovered);
  EXPECT_FALSE(seen[1].hovered);  // the second row is a widget of its own
}

// Letter-spaced text writes the same vertices and indices as one library text call per glyph would: plain
// and accented letters, spaces, a glyph cut by the clip's edges, lines above and below the clip.
TEST(FontCache, LetterSpacedTextWritesWhatATextCallPerGlyphWould) {
  Harness h;
  h.frame([](Ui&) {});
  struct Case {
    std::string_view text;
    float x, y, spacing;
    bool drawn;
  };
  const Case cases[] = {{"ESQUISSE", 10.3f, 20.7f, 1.2f, true}, {"\u00C9querre \u00E0 90\u00B0", 0.5f, 40.0f, 0.8f, true},
                        {"A B  C", 33.0f, 60.2f, 2.0f, true},    {"CLIPPED", 85.0f, 80.0f, 1.5f, true},
                        {"LEFT", -12.0f, 80.0f, 1.0f, true},     {"ABOVE", 10.0f, -30.0f, 1.0f, false},
                        {"BELOW", 10.0f, 130.0f, 1.0f, false}};
  h.frame([&](Ui&) {
    FontCache& fonts = h.ctx().fonts();
    const FontId id{-1, 13};
    ImFont* font = fonts.lookup(id);
    ASSERT_NE(font, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text));
      ImDrawList ours(ImGui::GetDrawListSharedData()), theirs(ImGui::GetDrawListSharedData());
      for (ImDrawList* list : {&ours, &theirs}) {
        list->_ResetForNewFrame();
        list->PushTextureID(font->ContainerAtlas->TexID);
        list->PushClipRect({0, 0}, {100, 100});
      }
      paint_text_shape(ours, {c.x, c.y, c.x + 200, c.y + 20}, c.text, id, Color{200, 100, 50, 255}, c.spacing, fonts);
      const float scale = id.size / font->FontSize;
      float x = c.x;
      for (const char* p = c.text.data(); p < c.text.data() + c.text.size();) {
        unsigned int ch = 0;
        const int n = ImTextCharFromUtf8(&ch, p, c.text.data() + c.text.size());
        theirs.AddText(font, id.size, {x, c.y}, Color{200, 100, 50, 255}.to_imgui(), p, p + n);
        x += font->GetCharAdvance(static_cast<ImWchar>(ch)) * scale + c.spacing;
        p += n;
      }
      EXPECT_EQ(ours.VtxBuffer.Size > 0, c.drawn);
      ASSERT_EQ(ours.VtxBuffer.Size, theirs.VtxBuffer.Size);
      ASSERT_EQ(ours.IdxBuffer.Size, theirs.IdxBuffer.Size);
      for (int k = 0; k < ours.VtxBuffer.Size; ++k) {
        const ImDrawVert &a = ours.VtxBuffer[k], &b = theirs.VtxBuffer[k];
        EXPECT_TRUE(a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y && a.col == b.col)
            << "vertex " << k;
      }
      for (int k = 0; k < ours.IdxBuffer.Size; ++k) EXPECT_EQ(ours.IdxBuffer[k], theirs.IdxBuffer[k]) << "index " << k;
      EXPECT_EQ(ours.CmdBuffer.back().ElemCount, theirs.CmdBuffer.back().ElemCount);
    }
  });
}

// Shapes copied from the last pass write what painting them writes: the same vertices, indices and draw
// commands, through a pass that paints them all, one that copies them all, and passes with a shape
// recoloured, moved, gone or under another clip, and ones that start just below the 16-bit indices' end
// (a text reserves four vertices a byte before it cuts its clipped and blank glyphs).
TEST(PaintReplay, CopiedShapesWriteWhatPaintingWrites) {
  Harness h;
  h.frame([](Ui&) {});
  struct Pass {
    const char* what;
    Color fill;
    float text_x;
    bool first_gone;
    Rect clip;
    int vertices_before;
  };
  const Rect wide{0, 0, 400, 200};
  const Pass passes[] = {
      {"painted", {10, 20, 30, 255}, 20.0f, false, wide, 0},
      {"painted and kept", {10, 20, 30, 255}, 20.0f, false, wide, 0},
      {"copied", {10, 20, 30, 255}, 20.0f, false, wide, 0},
      {"recoloured and moved", {90, 20, 30, 255}, 21.5f, false, wide, 0},
      {"kept again", {90, 20, 30, 255}, 21.5f, false, wide, 0},
      {"copied again", {90, 20, 30, 255}, 21.5f, false, wide, 0},
      {"first shape gone", {90, 20, 30, 255}, 21.5f, true, wide, 0},
      {"clip cuts the texts", {90, 20, 30, 255}, 21.5f, true, {0, 0, 60, 200}, 0},
      {"kept cut", {90, 20, 30, 255}, 21.5f, true, {0, 0, 60, 200}, 0},
      {"near the end of 16-bit indices", {90, 20, 30, 255}, 21.5f, true, {0, 0, 60, 200}, 65530},
      {"past it", {90, 20, 30, 255}, 21.5f, true, {0, 0, 60, 200}, 65530},
      {"a text reserving past it", {90, 20, 30, 255}, 21.5f, true, {0, 0, 60, 200}, -1},
  };
  unsigned int before_text = 0;  // the vertices before the first text, in the last pass from an empty list
  h.frame([&](Ui&) {
    FontCache& fonts = h.ctx().fonts();
    const FontId font{-1, 13};
    ImFont* im_font = fonts.lookup(font);
    ASSERT_NE(im_font, nullptr);
    PaintReplay replay;
    for (const Pass& pass : passes) {
      SCOPED_TRACE(pass.what);
      std::vector<Shape> shapes;
      if (!pass.first_gone) shapes.push_back(Shape::stroked({5, 5, 300, 60}, {0, 0, 0, 255}, 1.5f, 6.0f));
      shapes.push_back(Shape::filled({10, 10, 120, 40}, pass.fill, 4.0f));
      shapes.push_back(Shape::filled({10, 50, 120, 52}, {0, 0, 0, 128}));
      shapes.push_back(Shape::segment({0, 70}, {200, 75}, {40, 40, 40, 255}, 2.0f));
      Shape text;
      text.kind = ShapeKind::Text, text.rect = {pass.text_x, 80, 200, 95}, text.color = {0, 0, 0, 255};
      text.text = "Esquisse \u00E0 main lev\u00E9e", text.font = font;
      shapes.push_back(text);
      Shape image;
      image.kind = ShapeKind::Image, image.rect = {10, 100, 26, 116}, image.color = kWhite, image.texture = 7;
      shapes.push_back(image);
      text.rect = {30, 120, 200, 135}, text.text = "EXTRUSION", text.letter_spacing = 1.2f;
      shapes.push_back(text);
      shapes.push_back(Shape::filled({10, 140, 120, 160}, {200, 0, 0, 0}));  // transparent: nothing
      ImDrawList ours(ImGui::GetDrawListSharedData()), theirs(ImGui::GetDrawListSharedData());
      for (ImDrawList* list : {&ours, &theirs}) {
        list->_ResetForNewFrame();
        list->Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
        list->PushTextureID(im_font->ContainerAtlas->TexID);
        list->PushClipRect({pass.clip.x0, pass.clip.y0}, {pass.clip.x1, pass.clip.y1});
        const int n = pass.vertices_before >= 0 ? pass.vertices_before : 65536 - 80 - static_cast<int>(before_text);
        if (n > 0) {
          list->PrimReserve(n, n);
          for (int k = 0; k < n; ++k) list->PrimVtx({0, 0}, {0, 0}, 0);
        }
      }
      replay.begin_pass(0);
      bool text_seen = false;
      for (const Shape& s : shapes) {
        if (s.kind == ShapeKind::Text && !std::exchange(text_seen, true) && pass.vertices_before == 0)
          before_text = theirs._VtxCurrentIdx;
        replay.paint(ours, s, fonts);
        paint_shape(theirs, s, fonts);
      }
      ASSERT_EQ(ours.VtxBuffer.Size, theirs.VtxBuffer.Size);
      ASSERT_EQ(ours.IdxBuffer.Size, theirs.IdxBuffer.Size);
      EXPECT_EQ(std::memcmp(ours.VtxBuffer.Data, theirs.VtxBuffer.Data, sizeof(ImDrawVert) * ours.VtxBuffer.Size), 0);
      for (int k = 0; k < ours.IdxBuffer.Size; ++k) ASSERT_EQ(ours.IdxBuffer[k], theirs.IdxBuffer[k]) << "index " << k;
      ASSERT_EQ(ours.CmdBuffer.Size, theirs.CmdBuffer.Size);
      for (int k = 0; k < ours.CmdBuffer.Size; ++k) {
        const ImDrawCmd &a = ours.CmdBuffer[k], &b = theirs.CmdBuffer[k];
        EXPECT_TRUE(a.ElemCount == b.ElemCount && a.IdxOffset == b.IdxOffset && a.VtxOffset == b.VtxOffset &&
                    a.TextureId == b.TextureId)
            << "command " << k;
      }
      EXPECT_EQ(ours._VtxCurrentIdx, theirs._VtxCurrentIdx);
    }
  });
}

// A region recorded once gives, replayed, the draw data, widgets, responses, shapes and room that its
// drawing gave, whatever lies before it in the draw list (a colour changed); it refuses, doing nothing,
// where the draw list before it, its region or the recording of shapes stand otherwise.
TEST(KeptRegion, GivesWhatItsDrawingGaveAndRefusesWhereThePassDiffers) {
  Harness h;
  KeptRegion kept;
  struct Out {
    bool replayed = false;
    std::uint64_t drawn = 0;
    std::vector<std::pair<Id, std::string>> widgets;
    std::size_t shapes = 0;
    Vec2 cursor;
  };
  const auto run = [&](Shape before, float x, bool replay, bool record = false) {
    Out out;
    h.ctx().set_record_shapes(record);
    h.frame([&](Ui& root) {
      root.paint(before);
      Ui ui = root.child({x, 20, 400, 200}, Layout::row());
      out.replayed = replay && kept.replay(ui);
      if (!out.replayed) {
        kept.begin(ui);
        ui.paint(Shape::filled(ui.allocate({40, 20}), {200, 10, 10, 255}, 3.0f));
        const Response r = ui.label("Kept", FontId{-1, 13}, {0, 0, 0, 255}, 0.0f, Sense::Click);
        ui.ctx().register_widget({r.id, "button", "Kept", r.rect});
        (void)kept.end(ui, true);
      }
      out.cursor = ui.cursor();
    });
    const ImDrawData* data = ImGui::GetDrawData();
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](const void* p, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    for (int i = 0; i < data->CmdListsCount; ++i) {
      const ImDrawList& list = *data->CmdLists[i];
      mix(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
      mix(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
      for (const ImDrawCmd& c : list.CmdBuffer) mix(&c.ElemCount, sizeof c.ElemCount);
    }
    out.drawn = hash;
    for (const WidgetInfo& w : h.ctx().widgets()) out.widgets.emplace_back(w.id, w.label);
    out.shapes = h.ctx().shapes().size();
    return out;
  };
  const auto same = [](const Out& a, const Out& b) {
    return a.drawn == b.drawn && a.widgets == b.widgets && a.shapes == b.shapes && a.cursor == b.cursor;
  };
  const Shape grey = Shape::filled({0, 0, 30, 10}, {90, 90, 90, 255});
  const Shape blue = Shape::filled({0, 0, 30, 10}, {20, 20, 200, 255});
  run(grey, 10, false);  // fonts baked
  const Out live = run(grey, 10, false);
  const Out again = run(grey, 10, true);
  EXPECT_TRUE(again.replayed);
  EXPECT_TRUE(same(again, live));
  ASSERT_EQ(live.widgets.size(), 1u);
  EXPECT_NE(h.ctx().memory().previous(live.widgets[0].first), nullptr) << "its responses recorded";

  const Out blue_live = run(blue, 10, false);
  const Out blue_again = run(blue, 10, true);
  EXPECT_TRUE(blue_again.replayed) << "a colour before it moves none of its vertices";
  EXPECT_TRUE(same(blue_again, blue_live));
  EXPECT_NE(blue_live.drawn, live.drawn);

  struct Refusal {
    const char* what;
    Shape before;
    float x;
    bool record;
  };
  for (const Refusal& r : {Refusal{"more vertices before it", Shape::filled({0, 0, 30, 10}, {90, 90, 90, 255}, 4.0f), 10, false},
                           Refusal{"its region moved", grey, 12, false}, Refusal{"shapes recorded", grey, 10, true}}) {
    run(grey, 10, false);
    const Out tried = run(r.before, r.x, true, r.record);
    EXPECT_FALSE(tried.replayed) << r.what;
    const Out drawn = run(r.before, r.x, false, r.record);
    EXPECT_TRUE(same(tried, drawn)) << r.what << ": drawn as its code draws it";
  }
  const Out recorded = run(grey, 10, true, true);
  EXPECT_TRUE(recorded.replayed) << "recorded with its shapes, replayed with them";
  EXPECT_EQ(recorded.shapes, 3u);
}

// A card rounder at the top than at its foot: without anti-aliasing the fill's corner vertices lie on
// circles of 12 at the top and 8 at the foot; its stroke follows it; equal radii paint as one radius does.
TEST(PaintShape, TopAndBottomCornersTakeTheirOwnRadii) {
  Harness h;
  h.frame([](Ui&) {});
  h.frame([&](Ui&) {
    FontCache& fonts = h.ctx().fonts();
    const Rect r{10, 10, 110, 60};
    const auto painted = [&](const Shape& s) {
      ImDrawList list(ImGui::GetDrawListSharedData());
      list._ResetForNewFrame();
      list.Flags = ImDrawListFlags_None;
      list.PushClipRect({0, 0}, {200, 200});
      paint_shape(list, s, fonts);
      std::vector<ImVec2> out;
      for (const ImDrawVert& v : list.VtxBuffer) out.push_back(v.pos);
      return out;
    };
    const std::vector<ImVec2> fill = painted(Shape::filled(r, {0, 0, 0, 255}).with_corners(12, 8));
    struct Corner {
      float cx, cy, radius;
      bool left, top;
    };
    for (const Corner& c : {Corner{r.x0 + 12, r.y0 + 12, 12, true, true}, Corner{r.x1 - 12, r.y0 + 12, 12, false, true},
                            Corner{r.x1 - 8, r.y1 - 8, 8, false, false}, Corner{r.x0 + 8, r.y1 - 8, 8, true, false}}) {
      int inside = 0;
      for (const ImVec2& v : fill) {
        const bool in_corner = (c.left ? v.x < c.cx - 0.01f : v.x > c.cx + 0.01f) && (c.top ? v.y < c.cy - 0.01f : v.y > c.cy + 0.01f);
        if (!in_corner) continue;
        ++inside;
        EXPECT_NEAR(std::hypot(v.x - c.cx, v.y - c.cy), c.radius, 0.01f) << c.cx << ", " << c.cy;
      }
      EXPECT_GT(inside, 0) << "no arc at " << c.cx << ", " << c.cy;
    }
    const auto same = [&](const Shape& a, const Shape& b) {
      const auto x = painted(a), y = painted(b);
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].x != y[i].x || x[i].y != y[i].y) return false;
      return true;
    };
    const Color black{0, 0, 0, 255};
    EXPECT_TRUE(same(Shape::filled(r, black, 6).with_corners(6, 6), Shape::filled(r, black, 6)));
    EXPECT_FALSE(same(Shape::filled(r, black).with_corners(6, 2), Shape::filled(r, black, 6)));
    EXPECT_FALSE(painted(Shape::stroked(r, black, 1.0f).with_corners(12, 8)).empty());
    EXPECT_FALSE(same(Shape::stroked(r, black, 1.0f).with_corners(12, 8), Shape::stroked(r, black, 1.0f, 12)));
  });
}

TEST(FontCache, AMissingSizeDrawsWithTheNearestUntilTheNextFrame) {
  Harness h;
  h.frame([](Ui&) {});
  FontCache& fonts = h.ctx().fonts();
  const std::size_t before = fonts.baked_count();
  ImFont* stand_in = nullptr;
  h.frame([&](Ui&) { stand_in = fonts.lookup({-1, 13}); });
  EXPECT_NE(stand_in, nullptr);
  EXPECT_EQ(fonts.baked_count(), before);
}

}  // namespace
}  // namespace vx::pennox

#include "pennox/core/glfw_platform.hpp"

namespace vx::pennox {
namespace {

TEST(WindowInput, CallbacksQueuePointsRepeatsAsPressesAndAskForTwoFrames) {
  Context ctx;
  ctx.set_window({2000, 1000}, 2.0f);  // a dense screen: a window unit is one pixel, a point two
  WindowInput in{ctx, 0.5f};
  in.cursor(100, 40);
  in.key(GLFW_KEY_Z, 52, GLFW_PRESS, GLFW_MOD_CONTROL);
  in.key(GLFW_KEY_Z, 52, GLFW_REPEAT, GLFW_MOD_CONTROL);
  EXPECT_TRUE(ctx.repaint().due(RepaintScheduler::Clock::now()));
  FrameInput f = ctx.input().take_frame();
  ASSERT_EQ(f.events().size(), 2u);
  EXPECT_EQ(f.events()[0].pos, (Vec2{50, 20}));
  EXPECT_TRUE(f.consume({GLFW_KEY_Z, GLFW_MOD_CONTROL}));
  EXPECT_TRUE(ctx.input().take_frame().consume({GLFW_KEY_Z, GLFW_MOD_CONTROL}));  // the repeat, next frame
  EXPECT_EQ(ctx.screen_size(), (Vec2{1000, 500}));
}

}  // namespace
}  // namespace vx::pennox

namespace vx::pennox {
namespace {

TEST(Layers, AHigherLayerStaysAboveWhateverWasClickedAndAScrimBlocksWhatIsBelow) {
  Harness h;
  bool base_hovered = false, popup_hovered = false, below_clicked = false;
  bool scrim = false;
  auto build = [&](Ui&) {
    Context& ctx = h.ctx();
    AreaOptions popup{.name = "popup", .rect = {100, 100, 300, 300}, .layer = Layer::Popup};
    // Declared first, yet above the base area declared after it.
    show_area(ctx, popup, Layout::column(), [&](Ui& ui) {
      popup_hovered = ui.interact({100, 100, 300, 300}, hash_id(ui.id(), std::string_view("p")), Sense::Click).hovered;
    });
    AreaOptions base{.name = "base", .rect = {0, 0, 400, 400}};
    show_area(ctx, base, Layout::column(), [&](Ui& ui) {
      const Response r = ui.interact({0, 0, 400, 400}, hash_id(ui.id(), std::string_view("b")), Sense::Click);
      base_hovered = r.hovered;
      below_clicked |= r.clicked;
    });
    if (scrim) {
      AreaOptions s{.name = "scrim", .rect = {0, 0, 1280, 800}, .layer = Layer::Scrim};
      show_area(ctx, s, Layout::column(), [](Ui& ui) { ui.paint(Shape::filled(ui.max_rect(), {5, 6, 10, 115})); });
    }
  };
  h.frame(build);
  h.click({20, 20});  // focuses the base area
  h.frames(3, build);
  EXPECT_TRUE(below_clicked);
  h.move({200, 200});
  h.frames(2, build);
  EXPECT_TRUE(popup_hovered);
  EXPECT_FALSE(base_hovered);
  scrim = true;
  below_clicked = false;
  h.frame(build);
  h.click({20, 20});
  h.frames(3, build);
  EXPECT_FALSE(below_clicked);
  EXPECT_FALSE(base_hovered);
}

// A floating area moved by its title: it follows the pointer's travel from where it stood at the press,
// also in frames of several passes; the title's button keeps its click, and a press elsewhere moves nothing.
TEST(Areas, ATitleDraggedCarriesItsAreaAndItsButtonStillClicks) {
  Harness h;
  Vec2 at{100, 100};
  int clicks = 0;
  auto build = [&](Ui& root) {
    AreaOptions a{.name = "floating", .rect = {at.x, at.y, at.x + 200, at.y + 150}, .layer = Layer::Floating};
    AreaDrag drag;
    show_area(root.ctx(), a, Layout::column(), [&](Ui& ui) {
      if (ui.interact({at.x + 176, at.y, at.x + 200, at.y + 24}, hash_id(ui.id(), std::string_view("x")), Sense::Click)
              .clicked)
        ++clicks;
      drag = drag_area(ui, {at.x, at.y, at.x + 200, at.y + 24}, hash_id(ui.id(), std::string_view("title")), at);
      if (ui.ctx().pass() == 0) ui.ctx().request_pass();
    });
    if (drag.moving) at = drag.to;
  };
  const auto drag = [&](Vec2 from, Vec2 by) {
    h.move(from);
    h.frame(build);
    h.press();
    h.frames(2, build);
    for (int k = 1; k <= 4; ++k) {
      h.move({from.x + by.x * static_cast<float>(k) / 4, from.y + by.y * static_cast<float>(k) / 4});
      h.frame(build);
    }
    h.release();
    h.frames(2, build);
  };
  h.frame(build);
  drag({120, 110}, {60, -40});
  EXPECT_EQ(at, (Vec2{160, 60}));
  drag({200, 80}, {-100, 200});  // a second drag starts from where the first left it
  EXPECT_EQ(at, (Vec2{60, 260}));
  drag({80, 350}, {50, 50});  // the area's body is not its title
  EXPECT_EQ(at, (Vec2{60, 260}));
  h.move({250, 270});
  h.frame(build);
  h.click({250, 270});
  h.frames(3, build);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(at, (Vec2{60, 260}));
}

}  // namespace
}  // namespace vx::pennox
