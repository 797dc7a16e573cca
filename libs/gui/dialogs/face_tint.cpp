/*
 * Turns faces and cut previews into flat triangles in screen points and paints them over the part
 * view. For tints, a table of colours indexed by face number is built first, then face_tint_mesh
 * projects the display mesh's triangles whose face has an entry. The cut preview skips the
 * projection, as its shapes arrive in screen points. Both paths fill a kit::FillMesh split into
 * pieces that 16-bit indices can address, and both read the state of the app without changing it.
 */
#include "gui/dialogs/face_tint.hpp"

#include "gui/dialogs/feature_panel.hpp"

#include <algorithm>

#include "app/dialogs/body_rows.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "features/topology.hpp"
#include "pennox/theme/palette.hpp"
#include "render/camera_ops.hpp"
#include "render/viewport.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::gui::dialogs {

namespace {

// The open dialog's feature when it is also the selected one.
const doc::Feature* edited_feature(const app::AppState& app) {
  const std::optional<doc::FeatureId> open = app::dialog_feature(app);
  if (!open || app.selected_feature != open) return nullptr;
  const doc::Part* part = app::active_part_record(app);
  return part ? doc::find_feature(*part, *open) : nullptr;
}

// Later calls overwrite earlier ones, which is what lets the target win over the tools. Rows
// without a face list are passed over, and so are face numbers beyond the table, because the table
// is sized from the display mesh and not from the body rows.
void colour_body(FaceColours& table, const app::PartBodyRows& rows, const doc::BodyId& body, pennox::Color colour) {
  for (const app::BodyRow& row : rows.rows)
    if (row.body == body && row.faces)
      for (const std::size_t face : *row.faces)
        if (face < table.size()) table[face] = colour;
}

}  // namespace

pennox::Color translucent(pennox::Color colour, float opacity) {
  const auto channel = [opacity](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * opacity + 0.5f, 0.0f, 255.0f));
  };
  return {channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a)};
}

FaceColours combine_face_colours(const app::AppState& app) {
  const tessellate::DisplayMesh* mesh = app.viewport.mesh.get();
  if (app.edit_mode != app::EditMode::Part || !mesh || !app.evaluation) return {};
  const doc::Feature* f = edited_feature(app);
  const auto* combine = f ? std::get_if<doc::feature_kind::Combine>(&f->kind) : nullptr;
  if (!combine) return {};
  // The table needs one entry more than the highest face number in use: triangles of faces 0, 2
  // and 5 give a size of 6. A mesh without triangles gives an empty table.
  std::size_t size = 0;
  for (const std::uint32_t face : mesh->triangle_faces) size = std::max<std::size_t>(size, face + 1u);
  FaceColours table(size);
  const app::SharedBodyRows rows = app::active_part_bodies(app);
  // A table without any colour is as good as none, since face_tint_mesh skips faces that have no
  // entry.
  if (!rows) return table;
  const theme::Palette& p = theme::active_palette();
  const doc::CombineFeature& c = combine->value;
  const pennox::Color tool = c.op == doc::BooleanOp::Difference     ? p.danger()
                             : c.op == doc::BooleanOp::Intersection ? p.warning()
                                                                    : p.success();
  for (const doc::BodyId& body : c.tools) colour_body(table, *rows, body, translucent(tool, 0.30f));
  // A target listed among the tools too shows as the target.
  colour_body(table, *rows, c.target, translucent(p.accent(), 0.18f));
  return table;
}

FaceColours failing_face_colours(const app::AppState& app) {
  const std::optional<doc::FeatureId> open = app::dialog_feature(app);
  const features::BodyTopology* model = app::topology_of(app);
  if (!open || !app.viewport.mesh || !model) return {};
  const std::vector<std::string> failing = app::failing_delete_faces(app, *open);
  if (failing.empty()) return {};
  // Indexed by the face's place in the topology's names, but read in face_tint_mesh with the
  // display mesh's face numbers, so the two must number faces alike.
  FaceColours table(model->names.size());
  const pennox::Color red = translucent(theme::active_palette().danger(), 0.45f);
  // By name: a face of another body bearing the same name is tinted too.
  for (std::size_t i = 0; i < model->names.size(); ++i)
    if (std::ranges::find(failing, model->names[i]) != failing.end()) table[i] = red;
  return table;
}

kit::FillMesh face_tint_mesh(const tessellate::DisplayMesh& mesh, const render::OrbitCamera& camera,
                             const pennox::Rect& view, const FaceColours& colours) {
  kit::FillMesh out;
  if (colours.empty()) return out;
  const float width = view.width(), height = view.height();
  // The height is raised to at least 1 so that a collapsed view does not divide by zero. The
  // matrix is stored by columns, hence the steps of four in the sums below.
  const render::Matrix4f m = render::projection_matrix(camera, width / std::max(height, 1.0f));
  const auto screen = [&](std::uint32_t index) {
    const auto& q = mesh.positions[index];
    const float x = m[0] * q[0] + m[4] * q[1] + m[8] * q[2] + m[12];
    const float y = m[1] * q[0] + m[5] * q[1] + m[9] * q[2] + m[13];
    // A point behind the eye lands far outside the view, which the clip keeps out.
    const float w = std::max(m[3] * q[0] + m[7] * q[1] + m[11] * q[2] + m[15], 1e-6f);
    // Maps the range -1 to 1 onto the view and turns y over, as screen points grow downwards. In a
    // view 800 wide starting at 100, x / w = 0 lands at 500; y / w = 1 lands on the top edge.
    return pennox::Vec2{(x / w + 1.0f) * 0.5f * width + view.x0, (1.0f - y / w) * 0.5f * height + view.y0};
  };
  // Pieces of at most 65535 vertices, as 16-bit draw indices allow.
  constexpr std::uint32_t kPieceVertices = 65535u / 3u * 3u;
  // The smaller count wins, so a triangle without a face number, or a face number without three
  // indices, is not drawn.
  const std::size_t triangles = std::min(mesh.triangle_faces.size(), mesh.triangles.size() / 3);
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t face = mesh.triangle_faces[t];
    if (face >= colours.size() || !colours[face]) continue;
    // A piece starts with the present ends of both arrays and counts of zero. It holds up to 21845
    // triangles; the next one opens a new piece whose vertex numbers begin at 0 again.
    if (out.pieces.empty() || out.pieces.back().vertex_count + 3 > kPieceVertices)
      out.pieces.push_back({static_cast<std::uint32_t>(out.vertices.size()), 0,
                            static_cast<std::uint32_t>(out.indices.size()), 0});
    // Taken after the push_back above, which may move the pieces in memory.
    kit::FillMesh::Piece& piece = out.pieces.back();
    const std::uint32_t colour = colours[face]->to_imgui();
    for (int k = 0; k < 3; ++k) {
      const pennox::Vec2 s = screen(mesh.triangles[3 * t + static_cast<std::size_t>(k)]);
      out.vertices.push_back({s.x, s.y, colour});
      // Indices count within the piece, not within out.vertices: its first triangle gets 0, 1, 2
      // and the second 3, 4, 5. Corners are not shared, so neighbouring faces can differ in
      // colour.
      out.indices.push_back(piece.vertex_count++);
      ++piece.index_count;
    }
  }
  return out;
}

// The mesh is checked here because it is dereferenced for both tables, even when they are empty.
// An empty table gives an empty fill mesh, and the failing faces are painted after the Combine's
// tint.
void paint_face_tints(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view) {
  const tessellate::DisplayMesh* mesh = app.viewport.mesh.get();
  if (!mesh) return;
  for (const FaceColours& colours : {combine_face_colours(app), failing_face_colours(app)})
    kit::paint_fill_mesh(ui, face_tint_mesh(*mesh, app.viewport.camera, view, colours), view);
}

kit::FillMesh cut_preview_mesh(const app::ShapeList& shapes) {
  kit::FillMesh out;
  const auto colour = [](const app::Rgba& c) { return pennox::Color{c[0], c[1], c[2], c[3]}; };
  // Pieces of at most 65535 vertices, as 16-bit draw indices allow.
  constexpr std::uint32_t kPieceVertices = 65535u / 3u * 3u;
  for (const app::FilledMesh& m : shapes.meshes) {
    const std::uint32_t fill = colour(m.color).to_imgui();
    // Stops before an incomplete last triangle: with 7 indices it runs for 0 and 3 and leaves the
    // seventh out.
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
      if (out.pieces.empty() || out.pieces.back().vertex_count + 3 > kPieceVertices)
        out.pieces.push_back({static_cast<std::uint32_t>(out.vertices.size()), 0,
                              static_cast<std::uint32_t>(out.indices.size()), 0});
      kit::FillMesh::Piece& piece = out.pieces.back();
      for (std::size_t k = 0; k < 3; ++k) {
        const app::ScreenPoint& p = m.points[m.triangles[t + k]];
        out.vertices.push_back({p[0], p[1], fill});
        out.indices.push_back(piece.vertex_count++);
        ++piece.index_count;
      }
    }
  }
  // Added after the triangles of all the meshes, so no fill is laid over an outline.
  for (const app::LineSegment& l : shapes.lines)
    kit::add_thick_segment(out, {l.a[0], l.a[1]}, {l.b[0], l.b[1]}, l.width, colour(l.color));
  return out;
}

// The theme's danger colour is handed over channel by channel, since the app side has its own
// colour type. With neither meshes nor lines, nothing is painted.
void paint_cut_preview(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view) {
  const pennox::Color danger = theme::active_palette().danger();
  const app::ShapeList shapes = app::cut_preview_shapes(app, {danger.r, danger.g, danger.b, danger.a});
  if (shapes.meshes.empty() && shapes.lines.empty()) return;
  kit::paint_fill_mesh(ui, cut_preview_mesh(shapes), view);
}

}  // namespace vx::gui::dialogs
