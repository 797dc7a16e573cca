#pragma once
// The file dialog's drawing: one call per frame while the dialog is open. Keys are read before anything
// is drawn; the dialog is a modal window over the application's, sized from its viewport.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pennox/core/context.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/file_dialog/dialog.hpp"

namespace vx::file_dialog_view {

// The frame of an open dialog: a response held from an earlier frame, else the job messages applied, the
// keys, the window and its prompts; the response of this frame, else Pending.
file_dialog::FileDialogResponse show_file_dialog(file_dialog::FileDialog& d, pennox::Context& ctx);

struct Geometry {
  float width = 0;   // W = min(max(w - 80, 640), 1080), and no wider than the window less the frame
  float height = 0;  // H = min(max(h - 150, 380), 660), and no taller than the window less the frame
};
// `frame` and `frame_height`: what the dialog's frame adds across and down around its body (the title
// row too). A window narrower than the desktop's 640 or lower than H (a phone) gets a dialog that fits
// it, its buttons and close cross in view.
Geometry dialog_geometry(float viewport_width, float viewport_height, float frame = 0.0f, float frame_height = 0.0f);

// The dialog's keys of this frame, before drawing (Escape first, then the shortcuts, then the list).
void handle_keys(file_dialog::FileDialog& d, pennox::Context& ctx);

// A tile's label: broken anywhere (inside words too) into at most `rows` lines no wider than `width`, the
// last one cut and ended with "…" when the text does not fit.
std::vector<std::string> tile_label_lines(std::string_view text, float width, int rows,
                                          const std::function<float(std::string_view)>& width_of);

// Where picture previews are uploaded: by default the graphics card's, once the program installed its
// texture cache (without one there is no graphics context and no picture is drawn); tests give their own.
void set_picture_uploader(pennox::TextureUploader* uploader);

}  // namespace vx::file_dialog_view
