/*
 * Drives ImGui's OpenGL back-end for one Context, making that context's ImGui state current around
 * set-up, drawing and shutdown, then restoring the caller's.
 */
#include "pennox/core/renderer.hpp"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <GL/gl.h>

namespace vx::pennox {
namespace {

// Runs f with the context's ImGui context current.
template <class F>
void within(Context& ctx, F f) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  f();
  ImGui::SetCurrentContext(previous);
}

}  // namespace

GlRenderer::GlRenderer(Context& ctx) : ctx_(ctx) {
  within(ctx_, [] {
    ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui_ImplOpenGL3_CreateDeviceObjects();
  });
  // The callback does not go through within, so whoever calls it must already have this ImGui
  // context current.
  ctx_.on_fonts_rebuilt = [this] {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  };
}

GlRenderer::~GlRenderer() {
  // The callback holds this, so it must go before the renderer does.
  ctx_.on_fonts_rebuilt = nullptr;
  within(ctx_, [] { ImGui_ImplOpenGL3_Shutdown(); });
}

void GlRenderer::render(Vec2 framebuffer) {
  within(ctx_, [framebuffer] {
    glViewport(0, 0, static_cast<GLsizei>(framebuffer.x), static_cast<GLsizei>(framebuffer.y));
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  });
}

}  // namespace vx::pennox
