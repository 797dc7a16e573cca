#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "gui/kit/paint_icon.hpp"
#include "pennox/core/texture_cache.hpp"

namespace {

using vx::kit::paint_icon;

struct CountingUploader : vx::pennox::TextureUploader {
  std::uintptr_t next = 100;
  int uploads = 0;
  vx::pennox::TextureResult upload(const vx::pennox::Bitmap& b) override {
    ++uploads;
    return vx::pennox::Texture{next++, b.width, b.height};
  }
  void release(const vx::pennox::Texture&) override {}
};

// An ImGui frame without a renderer, with one window to paint into, and a texture cache that counts.
class PaintIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(400, 300);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    ImGui::Begin("icons");
    list = ImGui::GetWindowDrawList();
    vx::pennox::install_texture_cache(&cache);
  }
  void TearDown() override {
    vx::pennox::install_texture_cache(nullptr);
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext();
  }
  // The textures of the images painted so far (the counting uploader numbers them from 100).
  std::vector<std::uintptr_t> painted_textures() const {
    std::vector<std::uintptr_t> out;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      const auto id = reinterpret_cast<std::uintptr_t>(cmd.TextureId);
      if (id >= 100 && cmd.ElemCount > 0) out.push_back(id);
    }
    return out;
  }

  CountingUploader uploader;
  vx::pennox::TextureCache cache{uploader};
  ImDrawList* list = nullptr;
};

TEST_F(PaintIcon, OneTexturePerIconAndSize) {
  EXPECT_EQ(paint_icon(*list, {0, 0, 30, 20}, "g/par-a", "g/par-b", 0xFFFFFFFFu, 0xFF0000FFu), 2);
  EXPECT_EQ(paint_icon(*list, {40, 0, 70, 20}, "g/par-a", "g/par-b", 0xFFFFFFFFu, 0xFF0000FFu), 2);
  EXPECT_EQ(uploader.uploads, 2);
  // 20 points at two pixels a point is another size.
  EXPECT_EQ(paint_icon(*list, {0, 30, 20, 50}, "g/par-a", "", 0xFFFFFFFFu, 0, 2.0f), 1);
  EXPECT_EQ(uploader.uploads, 3);
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-a.svg", 20));
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-a.svg", 40));
  EXPECT_TRUE(cache.holds("bytes://vextrel/g/par-b.svg", 20));
  // Framework names go through the same cache, unknown ones as "circle-help".
  EXPECT_EQ(paint_icon(*list, {0, 60, 16, 76}, "scissors", "no-such", 0xFFFFFFFFu, 0xFFFFFFFFu), 2);
  EXPECT_TRUE(cache.holds("bytes://lucide/scissors.svg", 16));
  EXPECT_TRUE(cache.holds("bytes://lucide/circle-help.svg", 16));
  const auto images = painted_textures();
  EXPECT_EQ(std::set<std::uintptr_t>(images.begin(), images.end()).size(), 5u);
}

TEST_F(PaintIcon, NoSideOrNoFiniteSidePaintsNothing) {
  const auto vertices = list->VtxBuffer.Size;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const vx::kit::IconRect rect :
       {vx::kit::IconRect{5, 5, 5, 25}, vx::kit::IconRect{5, 5, 25, -5}, vx::kit::IconRect{nan, 5, 25, 25},
        vx::kit::IconRect{5, 5, nan, nan}}) {
    EXPECT_EQ(paint_icon(*list, rect, "t-menu", "g/par-b", 0xFFFFFFFFu, 0xFFFFFFFFu), 0);
  }
  EXPECT_EQ(list->VtxBuffer.Size, vertices);
  EXPECT_EQ(uploader.uploads, 0);
}

}  // namespace
