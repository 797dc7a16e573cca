/*
 * Opens an OpenGL context through EGL with no window or surface, for drawing off screen. The
 * opening function returns a shared owner of the context, not yet current: the caller makes it
 * current before issuing OpenGL calls and releases it afterwards. Failures come back as text with
 * the EGL error code where there is one.
 */
#include "egl/headless.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

#include <fmt/format.h>

namespace vx::egl {

HeadlessContext::~HeadlessContext() {
  // The display is shared by every context of the process and stays initialised.
  if (context_) eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
}

// Binds the context to the calling thread only. With no surface there is no default framebuffer,
// so drawing needs a framebuffer object.
bool HeadlessContext::make_current() const {
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void HeadlessContext::release() const {
  eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::expected<std::shared_ptr<HeadlessContext>, std::string> open_headless_context(int major, int minor) {
  // Only presence is tested, so even an empty value disables the GPU.
  if (std::getenv("VEXTREL_NO_GPU")) return std::unexpected(std::string("VEXTREL_NO_GPU"));
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_display) return std::unexpected(std::string("EGL : pas d'affichage sans surface"));
  EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint got_major = 0, got_minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &got_major, &got_minor))
    return std::unexpected(fmt::format("EGL : initialisation impossible (0x{:04x})", eglGetError()));
  // Must precede the context creation, which makes a context for the API bound on this thread.
  if (!eglBindAPI(EGL_OPENGL_API))
    return std::unexpected(fmt::format("EGL : OpenGL indisponible (0x{:04x})", eglGetError()));
  const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_CONTEXT_MINOR_VERSION, minor,
                          EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
  if (context == EGL_NO_CONTEXT)
    return std::unexpected(
        fmt::format("EGL : contexte OpenGL {}.{} refuse (0x{:04x})", major, minor, eglGetError()));
  return std::make_shared<HeadlessContext>(display, context);
}

// Matching is case-sensitive and finds the word anywhere in the name.
bool software_renderer(const std::string& name) {
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace vx::egl
