#pragma once
// The offscreen renderer of the viewport on OpenGL: on the context current on the caller's thread (the
// window's), or on a headless EGL surfaceless 3.3 core context of its own (software rasterisers
// accepted). Either serves only the thread that made it.
#include <expected>
#include <memory>

#include "pennox/i18n/text.hpp"
#include "render/offscreen.hpp"

namespace vx::render_gl {

// "aucun GPU disponible pour la capture" / "no GPU available for the capture".
i18n::TextPair no_gpu();

// Its own EGL context; none under `VEXTREL_NO_GPU` or when no context opens.
std::expected<std::shared_ptr<render::OffscreenRenderer>, i18n::TextPair> open_headless_renderer();
// On the GL context current now, which must stay current on this thread whenever it renders.
std::expected<std::shared_ptr<render::OffscreenRenderer>, i18n::TextPair> current_context_renderer();

}  // namespace vx::render_gl
