/*
 * Draws the 3D view of the part or assembly, then lays the floating band, the in-canvas render and
 * the titles over it in that order. show_render_view runs the frame: it passes the band's drawn
 * rectangle to canvas_overlay, which asks the application for this frame's render step and paints
 * the stored image only when its key matches. Pixels reach the screen through two texture caches
 * kept in function statics, one for the in-canvas image and one for the gallery's thumbnails. Both
 * put the GL binding and unpack alignment back after an upload.
 */
#include "gui/render/render_view.hpp"

#include <GL/gl.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/render/appearance_edit.hpp"
#include "app/render/render_commands.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/render/render_view_rules.hpp"
#include "app/settings/settings.hpp"
#include "app/view/view_commands.hpp"
#include "app/view/view_names.hpp"
#include "gui/chrome/view_band.hpp"
#include "gui/chrome/view_cube.hpp"
#include "gui/kit/viewport.hpp"
#include "raytrace/render_job.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::render_ui {
namespace {

using pennox::Rect;
using pennox::Shape;
using pennox::Vec2;

// The in-canvas image on the graphics card: made for a new render, its pixels replaced for each new
// image of the same one. Only with the window's GL context (none in the widget harness).
struct CanvasTexture {
  // Zero means no texture has been made yet; glGenTextures does not hand out that name.
  GLuint name = 0;
  // Key and size decide whether the storage can be reused; serial tells whether its pixels are
  // already the newest.
  std::uint64_t width = 0, height = 0, key = 0, serial = 0;

  // Takes one of three paths: a new key or size makes a new texture, a new serial alone replaces
  // the pixels in place, and an unchanged serial uploads nothing, so a plain redraw costs no
  // transfer.
  std::uintptr_t show(const app::CanvasImage& image) {
    if (!kit::window_views() || !image.pixels) return 0;
    // Binding and alignment belong to the whole GL context, so they are read first and restored at
    // the end; later drawing would otherwise inherit this texture and its row packing.
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The rows are packed without padding. Under an alignment of 8, a row 3 pixels wide (12 bytes)
    // would be read as 16 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto w = static_cast<GLsizei>(image.width), h = static_cast<GLsizei>(image.height);
    if (name != 0 && key == image.key && width == image.width && height == image.height) {
      if (serial != image.serial) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels->data());
      }
    } else {
      if (name != 0) glDeleteTextures(1, &name);
      glGenTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, name);
      // The default minifying filter needs mipmaps, and none are uploaded; without this line the
      // texture would be incomplete and not sample.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels->data());
      width = image.width;
      height = image.height;
      key = image.key;
    }
    serial = image.serial;
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return name;
  }
};

// The gallery's thumbnails on the graphics card, one texture per entry while the entry lives.
struct ThumbnailTextures {
  struct Entry {
    // Held weakly so that the cache does not keep a deleted gallery entry and its pixels alive.
    std::weak_ptr<const raytrace::RenderShot> shot;
    GLuint name = 0;
  };
  std::vector<Entry> entries;

  std::uintptr_t show(const std::shared_ptr<const raytrace::RenderShot>& shot) {
    // Four bytes a pixel: a 160 by 120 thumbnail needs 76800. A shorter buffer is refused because
    // glTexImage2D would read past its end.
    if (!kit::window_views() || !shot || shot->thumbnail_width == 0 || shot->thumbnail_height == 0 ||
        shot->thumbnail.size() < std::size_t{4} * shot->thumbnail_width * shot->thumbnail_height)
      return 0;
    // Deleted entries give their texture back.
    std::erase_if(entries, [](const Entry& e) {
      // The predicate frees the texture as it selects the entry. This sweep is the only place that
      // does so, so an expired shot's texture stays until the next call that passes the checks
      // above.
      if (!e.shot.expired()) return false;
      glDeleteTextures(1, &e.name);
      return true;
    });
    // Matched by object, not by content: one shot is uploaded once and its texture is reused from
    // then on.
    for (const Entry& e : entries)
      if (e.shot.lock() == shot) return e.name;
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Entry e{shot, 0};
    glGenTextures(1, &e.name);
    glBindTexture(GL_TEXTURE_2D, e.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(shot->thumbnail_width),
                 static_cast<GLsizei>(shot->thumbnail_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, shot->thumbnail.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    entries.push_back(e);
    return e.name;
  }
};

CanvasTexture& canvas_texture() {
  static CanvasTexture texture;
  return texture;
}

double seconds(pennox::Context& ctx) { return std::chrono::duration<double>(ctx.now().time_since_epoch()).count(); }

}  // namespace

std::uintptr_t shot_texture(const std::shared_ptr<const raytrace::RenderShot>& shot) {
  static ThumbnailTextures textures;
  return textures.show(shot);
}

// With a view of 800 by 600 and a text of 100 by 14, the box runs from (12, 538) to (128, 560). A
// band spanning x 100 to 700 from y 550 crosses it, so the bottom moves to 542 and the top to 520.
Rect overlay_box(Rect view, Vec2 text_size, Rect band) {
  const float x = view.x0 + 12.0f, right = x + text_size.x + 16.0f;
  float bottom = view.y1 - 40.0f;
  // The default empty band has x1 equal to x0, so it counts as beside the label and lifts nothing.
  const bool beside = band.x1 <= band.x0 || band.x0 >= right || band.x1 <= x;
  if (!beside && band.y0 < bottom + 8.0f) bottom = band.y0 - 8.0f;
  return {x, bottom - text_size.y - 8.0f, right, bottom};
}

namespace {

// The band's rectangle as drawn.
Rect render_band(app::AppState& app, pennox::Ui& view, render::Viewport& viewport, Rect r) {
  chrome::ViewBandInputs in;
  in.orthographic = viewport.camera.orthographic;
  in.display_mode = &viewport.display_mode;
  in.grid = &viewport.show_grid;
  in.drag_pans = &viewport.primary_drag_pans;
  const auto command = chrome::floating_view_band(view, r, "render", in);
  if (!command) return in.shown;
  // The projection is the application's setting: the model views and the saved preference follow it.
  if (const auto* ortho = std::get_if<app::view_command::SetOrthographic>(&*command))
    app::set_orthographic(app, ortho->orthographic);
  // The viewport gets the command too, a projection change included. Without a returned label the
  // previous view name stays.
  if (const auto label = app::apply_view_command(viewport, *command)) app.view_name = std::string(*label);
  return in.shown;
}

void canvas_overlay(app::AppState& app, pennox::Ui& view, Rect r, Rect band) {
  app::RenderPanelState& panel = *app.render_panel;
  // The step comes before any painting: its key is what the stored image and the label are checked
  // against.
  const app::CanvasStep step = app::canvas_render_frame(app, r.width(), r.height(), seconds(view.ctx()));
  // Requested before the early return, so that a step without a scene can still ask for another
  // frame.
  if (step.repaint) view.ctx().repaint().request_after(*step.repaint);
  if (!step.scene) return;
  const std::optional<app::CanvasImage>& image = panel.canvas.image;
  // An image of another key is not painted; the live 3D view then shows through, with the label
  // still over it.
  if (image && image->key == step.key) {
    Shape picture;
    picture.kind = pennox::ShapeKind::Image;
    picture.rect = r;
    picture.color = pennox::kWhite;
    picture.texture = canvas_texture().show(*image);
    view.paint(std::move(picture));
    // Only registered, with no interaction of its own, so the pointer still works the viewport
    // beneath.
    pennox::Response resp;
    resp.rect = r;
    widgets::register_widget(view, "render-image", "in-canvas", resp);
  }
  const theme::Palette& p = theme::active_palette();
  const std::string label = app::canvas_label(panel.canvas, step.key);
  const pennox::FontId font = widgets::font(view, theme::PROPORTIONAL, 11.0f);
  const Vec2 size = view.text_size(font, label);
  const Rect box = overlay_box(r, size, band);
  view.paint(Shape::filled(box, p.panel().scaled(0.92f), 4.0f));
  view.paint(Shape::stroked(box, p.border(), 1.0f, 4.0f));
  Shape text;
  text.kind = pennox::ShapeKind::Text;
  text.rect = Rect::from_size({box.x0 + 8.0f, box.y0 + 4.0f}, size);
  text.color = p.text_secondary();
  text.text = label;
  text.font = font;
  view.paint(std::move(text));
  pennox::Response label_resp;
  label_resp.rect = box;
  widgets::register_widget(view, "label", label, label_resp);
}

}  // namespace

void show_render_view(app::AppState& app, pennox::Ui& view) {
  const bool assembly = app.edit_mode == app::EditMode::Assembly;
  render::Viewport& viewport = assembly ? app.assembly_viewport : app.viewport;
  const pennox::Id id = pennox::hash_id<"vextrel-render-3d">(view.id());
  // The picking state saved here must be handed back right after the viewport has run, before the
  // early return, or the render view's picking rules would outlast it.
  const app::RenderViewPicking saved = app::before_render_view(app);
  const auto shown = kit::show_viewport(viewport, view, id, {.multi_select = false});
  app::after_render_view(app, saved);
  if (!shown) return;
  // Its click (a face or a body picked) is then seen by the frame, which draws the panes again.
  widgets::register_widget(view, "view", "render-view", shown->response);
  const Rect r = shown->rect;
  app::RenderPanelState& panel = *app.render_panel;
  // The height is held to at least 1 so that a collapsed pane does not divide by zero.
  panel.view_ratio = r.width() / std::max(1.0f, r.height());
  // The band first: the label keeps clear of it.
  const Rect band = render_band(app, view, viewport, r);
  if (panel.in_canvas) canvas_overlay(app, view, r, band);
  // Painted last so that the render image, which covers the whole view, does not hide the titles.
  chrome::view_titles(view, r, app::render_view_title(app), app::shown_view_name(app.view_name, viewport.camera));
}

}  // namespace vx::gui::render_ui
