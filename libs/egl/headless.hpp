#pragma once
// An OpenGL core context without any window or X server: Mesa's surfaceless EGL platform. Both the
// path tracer and the viewport renderer open theirs here. No EGL or GL type crosses this header.
#include <expected>
#include <memory>
#include <string>

namespace vx::egl {

class HeadlessContext {
 public:
  HeadlessContext(void* display, void* context) : display_(display), context_(context) {}
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  // Makes the context current on the calling thread (no surface: draw into framebuffer objects).
  bool make_current() const;
  // Leaves the calling thread without a current context.
  void release() const;

 private:
  void* display_;
  void* context_;
};

// A core-profile context of at least `major`.`minor`; the error text says which step failed.
// `VEXTREL_NO_GPU` set in the environment refuses at once.
std::expected<std::shared_ptr<HeadlessContext>, std::string> open_headless_context(int major, int minor);

// Whether a GL renderer string names a software rasteriser (llvmpipe, softpipe, swrast).
bool software_renderer(const std::string& name);

}  // namespace vx::egl
