/*
 * Watches a GL context for driver errors and for resets. Setting up the watch probes the version
 * and the extensions, loads the entry points offered and registers a callback that filters
 * messages and stores the errors in a small locked list. The owner then polls: one call asks the
 * driver for a reset, another empties the list. Where an entry point is absent, its flag stays
 * false and its query reports nothing.
 */
#include "render-gl/gpu_health.hpp"

#include <GL/gl.h>
#include <GL/glext.h>

#include <mutex>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace vx::render_gl {

namespace {

// Once the list is full, further errors are dropped until it is taken, so the earliest ones
// survive a flood.
constexpr std::size_t kKeptErrors = 16;

bool has_extension(std::string_view name, GlLoader load) {
  // Core profiles no longer give the extensions as one string, so they are read one by one through
  // this entry point.
  const auto get_stringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(load("glGetStringi"));
  if (!get_stringi) return false;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const char*>(get_stringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && name == e) return true;
  }
  return false;
}

bool version_at_least(int major, int minor) {
  // Zeros stand if a context does not know these queries, so such a context counts as too old.
  GLint have_major = 0, have_minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &have_major);
  glGetIntegerv(GL_MINOR_VERSION, &have_minor);
  // The minor number matters only when the majors are equal: asked for 4.5, 5.0 and 4.6 pass while
  // 4.3 does not.
  return have_major > major || (have_major == major && have_minor >= minor);
}

void GLAPIENTRY on_debug_message(GLenum source, GLenum type, GLuint id, GLenum, GLsizei length, const GLchar* message,
                                 const void* user) {
  // A negative length means the message ends at its zero byte.
  const std::string_view text =
      message ? (length >= 0 ? std::string_view(message, static_cast<std::size_t>(length)) : std::string_view(message))
              : std::string_view();
  // The user pointer is the object registered in watch_current_context; GL hands it back as const,
  // hence the cast.
  if (auto error = gpu_error_message(source, type, id, text))
    static_cast<GpuHealth*>(const_cast<void*>(user))->note_error(std::move(*error));
}

}  // namespace

std::optional<GpuReset> gpu_reset_of(std::uint32_t status) {
  switch (status) {
    case GL_GUILTY_CONTEXT_RESET: return GpuReset::Guilty;
    case GL_INNOCENT_CONTEXT_RESET: return GpuReset::Innocent;
    case GL_UNKNOWN_CONTEXT_RESET: return GpuReset::Unknown;
    default: return std::nullopt;
  }
}

std::string gpu_reset_message(GpuReset reset) {
  const char* status = reset == GpuReset::Guilty     ? "GL_GUILTY_CONTEXT_RESET"
                       : reset == GpuReset::Innocent ? "GL_INNOCENT_CONTEXT_RESET"
                                                     : "GL_UNKNOWN_CONTEXT_RESET";
  return fmt::format("reinitialisation du contexte OpenGL ({})", status);
}

std::optional<std::string> gpu_error_message(std::uint32_t source, std::uint32_t type, std::uint32_t id,
                                             std::string_view text) {
  if (type != GL_DEBUG_TYPE_ERROR) return std::nullopt;
  if (source == GL_DEBUG_SOURCE_SHADER_COMPILER || source == GL_DEBUG_SOURCE_APPLICATION) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  // Tested after the trimming, so a message of blanks and newlines alone also falls back to its
  // number: id 1281 gives "erreur OpenGL 0x501".
  if (text.empty()) return fmt::format("erreur OpenGL 0x{:x}", id);
  return std::string(text);
}

// The debug callback may be told from a driver's thread when the driver ignores the synchronous mode.
struct GpuHealth::Told {
  std::mutex mutex;
  std::vector<std::string> errors;
};

GpuHealth::GpuHealth() : told_(std::make_unique<Told>()) {}

std::unique_ptr<GpuHealth> GpuHealth::watch_current_context(GlLoader load) {
  // The constructor is private, out of make_unique's reach.
  std::unique_ptr<GpuHealth> health(new GpuHealth());
  if (!load) return health;
  // The reset status query: core from 4.5, else one of the two extensions' own names.
  const char* reset_name = version_at_least(4, 5)             ? "glGetGraphicsResetStatus"
                           : has_extension("GL_KHR_robustness", load) ? "glGetGraphicsResetStatusKHR"
                           : has_extension("GL_ARB_robustness", load) ? "glGetGraphicsResetStatusARB"
                                                                      : nullptr;
  // The loader may still return null for an offered name, so the flag below depends on the pointer
  // and not on the version.
  if (reset_name) health->reset_status_ = load(reset_name);
  if (health->reset_status_) {
    health->watch_.resets = true;
    GLint strategy = 0;
    glGetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    // A status query can exist on a context created without reset notification; this strategy
    // tells the two cases apart.
    health->watch_.reset_notification = strategy == GL_LOSE_CONTEXT_ON_RESET;
  }
  const bool debug = version_at_least(4, 3) || has_extension("GL_KHR_debug", load);
  if (debug) health->debug_callback_ = load("glDebugMessageCallback");
  if (health->debug_callback_) {
    const auto control = reinterpret_cast<PFNGLDEBUGMESSAGECONTROLPROC>(load("glDebugMessageControl"));
    // The driver keeps this raw address. The object sits on the heap and cannot be copied, so the
    // address holds while the unique_ptr changes hands, until the destructor takes the callback
    // off.
    reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(health->debug_callback_)(on_debug_message, health.get());
    // Errors only: the driver need not format the rest.
    if (control) {
      // Order matters: everything is switched off, then errors back on. The other way round would
      // silence the errors too.
      control(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
      control(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    }
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    health->watch_.errors = true;
  }
  // Whatever the probing above left in the error flag is not the program's.
  while (glGetError() != GL_NO_ERROR) {
  }
  return health;
}

GpuHealth::~GpuHealth() {
  // The callback must not outlive its record; the context it was set on may be current no longer, and
  // then there is nothing to take it off.
  if (debug_callback_ && glGetString(GL_VERSION))
    reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(debug_callback_)(nullptr, nullptr);
}

std::optional<GpuReset> GpuHealth::reset() const {
  // No value here means either that no reset was reported or that the context offers no query;
  // watch().resets distinguishes them.
  if (!reset_status_) return std::nullopt;
  return gpu_reset_of(reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(reset_status_)());
}

void GpuHealth::note_error(std::string text) {
  const std::lock_guard lock(told_->mutex);
  if (told_->errors.size() < kKeptErrors) told_->errors.push_back(std::move(text));
}

std::vector<std::string> GpuHealth::take_errors() {
  const std::lock_guard lock(told_->mutex);
  // Swapping in an empty list under the lock loses no error told meanwhile and gives the next
  // interval its full allowance.
  return std::exchange(told_->errors, {});
}

}  // namespace vx::render_gl
