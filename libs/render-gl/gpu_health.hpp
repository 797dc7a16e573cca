#pragma once
// The window context's health, the OpenGL side of the graphics device's two callbacks: the driver's
// error messages (KHR_debug, errors only) and the reset of the context (the robustness extensions'
// reset status). Nothing is decided here: the frame hands what it finds to the application's handlers.
// No GL type in this header.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::render_gl {

// The entry points of the current context by name, as GLFW and EGL give them.
using GlProc = void (*)();
using GlLoader = GlProc (*)(const char* name);

// What the context lets us watch.
struct GpuWatch {
  bool errors = false;  // KHR_debug (core from 4.3)
  bool resets = false;  // a reset status query (core from 4.5, KHR_robustness, ARB_robustness)
  bool reset_notification = false;  // the context was made to report a reset (lose context on reset)
};

// The reset the context reports, by the reset status query's value; none for GL_NO_ERROR and for any value
// the extensions do not define.
enum class GpuReset : std::uint8_t { Guilty, Innocent, Unknown };
std::optional<GpuReset> gpu_reset_of(std::uint32_t status);
// The loss message for a reset: "reinitialisation du contexte OpenGL (GL_GUILTY_CONTEXT_RESET)" and the
// like.
std::string gpu_reset_message(GpuReset reset);

// The text of a driver's debug message when it reports an error of the program's GL calls or of the
// driver itself (type GL_DEBUG_TYPE_ERROR; the shader compiler's are the compile log's, and ours are
// our own), "erreur OpenGL 0x{id}" when the driver gives no text; none for every other message.
std::optional<std::string> gpu_error_message(std::uint32_t source, std::uint32_t type, std::uint32_t id,
                                             std::string_view text);

class GpuHealth {
 public:
  // On the context current now, which must stay current on this thread for `reset` and be made current
  // whenever its errors matter: turns the driver's error messages on (synchronous, so an error is told
  // on the thread and in the call that made it) and finds the reset status query, where offered.
  static std::unique_ptr<GpuHealth> watch_current_context(GlLoader load);
  ~GpuHealth();
  GpuHealth(const GpuHealth&) = delete;
  GpuHealth& operator=(const GpuHealth&) = delete;

  const GpuWatch& watch() const { return watch_; }
  // The reset the context has seen, once it has seen one; none while it is sound or cannot tell.
  std::optional<GpuReset> reset() const;
  // The errors told since the last call, oldest first (at most 16 are kept between two calls).
  std::vector<std::string> take_errors();

  // Where the debug callback leaves an error.
  void note_error(std::string text);

 private:
  struct Told;
  GpuHealth();
  GpuWatch watch_;
  GlProc reset_status_ = nullptr;
  GlProc debug_callback_ = nullptr;
  std::unique_ptr<Told> told_;
};

}  // namespace vx::render_gl
