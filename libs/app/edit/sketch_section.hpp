#pragma once
// What the 2D sketcher asks of the frame once its view has run: the section of the body by the sketch
// plane (the whole body, or the face an Intersect click picked), then closing the editor.
#include <cstdint>
#include <span>

#include "app/state/app_state.hpp"

namespace vx::app {

// Cuts the evaluated body (only the listed face when `faces` names one) with the sketch plane and adds
// the curves to the open sketch, linked to that face or to the whole body. While a rebuild or an
// assembly job runs the editor asks to try again; the editor's message line says what went wrong.
void intersect_sketch_plane(AppState& app, std::span<const std::uint32_t> faces);

// After the sketch view: the whole-body section, the one-face section, then the finish bar's close.
void sketch_frame_requests(AppState& app);

}  // namespace vx::app
