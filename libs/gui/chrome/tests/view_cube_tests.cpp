// The view cube over a view, frame after frame, its mesh kept while nothing it is drawn from changes: a
// still view draws what it drew, and after each change it draws what a window opened on the same view,
// camera, pointer, language, theme, font atlas and zoom draws.
#include "gui/chrome/view_cube.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

// Every vertex and index the frame left for the renderer, hover texts left out (they come after a delay).
// The places in the font atlas are compared apart: a window that baked other sizes before packs its
// glyphs elsewhere.
struct Mesh {
  std::vector<float> places;  // x and y, vertex after vertex
  std::vector<unsigned> colours, indices;
  std::vector<float> atlas;  // u and v
  bool operator==(const Mesh& o) const { return places == o.places && colours == o.colours && indices == o.indices; }
  friend void PrintTo(const Mesh& m, std::ostream* os) {
    *os << m.colours.size() << " vertices, " << m.indices.size() << " indices";
  }
};

Mesh drawn(pennox::Harness& h) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.ctx().imgui());
  Mesh m;
  if (const ImDrawData* d = ImGui::GetDrawData(); d != nullptr && d->Valid)
    for (int l = 0; l < d->CmdListsCount; ++l) {
      const ImDrawList& list = *d->CmdLists[l];
      if (list._OwnerName != nullptr && std::string_view(list._OwnerName).starts_with("##Tooltip")) continue;
      for (const ImDrawVert& v : list.VtxBuffer) {
        m.places.insert(m.places.end(), {v.pos.x, v.pos.y});
        m.atlas.insert(m.atlas.end(), {v.uv.x, v.uv.y});
        m.colours.push_back(v.col);
      }
      for (const ImDrawIdx i : list.IdxBuffer) m.indices.push_back(i);
    }
  ImGui::SetCurrentContext(previous);
  return m;
}

TEST(ViewCubeMesh, AStillViewDrawsTheSameAndEachChangeAsAFreshWindowDrawsIt) {
  render::OrbitCamera camera;
  pennox::Rect view{100, 50, 1100, 750};
  theme::ThemeChoice look = theme::ThemeChoice::Paper;
  float zoom = 1.0f;
  std::optional<pennox::Vec2> pointer;
  bool other_size = false;  // a text of a size not baked yet, which has the atlas made again
  std::optional<i18n::LanguageScope> language;
  language.emplace(false);
  // Two frames at the pointer, the hover being seen from the first.
  const auto frames = [&](pennox::Harness& h) {
    h.ctx().set_zoom(zoom);
    h.move(pointer.value_or(pennox::Vec2{2.0f, 790.0f}));
    h.frames(2, [&](Ui& root) {
      if (other_size) root.paint_text({4, 760, 200, 800}, "Atlas", theme::font(root.ctx(), theme::GEIST_SEMIBOLD, 31.0f),
                                      {0, 0, 0, 255});
      (void)view_cube(root, view, camera, "part");
    });
    return drawn(h);
  };
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{look});
  const auto fresh = [&] {
    pennox::Harness other;
    theme::apply_theme(other.ctx(), theme::Settings{look});
    return frames(other);
  };
  Mesh before = frames(h);
  ASSERT_GT(before.indices.size(), 100u);
  EXPECT_EQ(frames(h), before) << "a still view";
  EXPECT_EQ(before, fresh());
  const auto cube_centre = [&] {
    const pennox::WidgetInfo* cube = h.widget("view-cube", "part");
    return pennox::Vec2{(cube->rect.x0 + cube->rect.x1) / 2, (cube->rect.y0 + cube->rect.y1) / 2};
  };
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"the camera turned", [&] { camera.yaw += 0.4f; }},
      {"the view moved and narrowed", [&] { view = {50, 80, 900, 700}; }},
      {"the pointer over the cube", [&] { pointer = cube_centre(); }},
      {"the pointer off the cube", [&] { pointer.reset(); }},
      {"the window in English", [&] { language.emplace(true); }},
      {"another theme", [&] {
         look = theme::ThemeChoice::Night;
         theme::apply_theme(h.ctx(), theme::Settings{look});
       }},
      {"the atlas made again with another size", [&] { other_size = true; }},
      {"the window zoomed", [&] { zoom = 1.5f; }},
  };
  for (const auto& c : changes) {
    c.change();
    const Mesh now = frames(h);
    EXPECT_NE(now, before) << c.what;
    const Mesh opened = fresh();
    EXPECT_EQ(now, opened) << c.what;
    if (zoom == 1.0f) {
      EXPECT_EQ(now.atlas, opened.atlas) << c.what;
    }
    EXPECT_EQ(frames(h), now) << c.what << ", then still";
    before = now;
  }
}

}  // namespace
}  // namespace vx::gui::chrome
