#include "app/drawing/drawing_projection.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/placement_matrix.hpp"
#include "app/documents/open_documents.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/drawing_view_rules.hpp"
#include "app/drawing/painted_dimensions.hpp"
#include "app/drawing/view_marks.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/jobs/document_job_slot.hpp"
#include "app/jobs/document_jobs.hpp"
#include "app/log/operation_log.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "features/evaluate.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/texts.hpp"
#include "features/topology.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "jobs/catalogue.hpp"
#include "jobs/channel.hpp"
#include "jobs/thread.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "render/shade_image.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

struct ProjectionWorker {
  jobs::Sender<ProjectionJob> jobs;
  jobs::Receiver<ProjectionResult> results;
  std::shared_ptr<std::atomic<std::uint64_t>> newest;
  jobs::JobProgressHandle progress;  // the newest job's views projected, which a held job's card shows
};

// The sender of a held document job's channel: the job sends nothing, and its slot is emptied by
// `end_drawing_job` before the channel closes.
struct HeldProjectionJob {
  jobs::Sender<DocumentJobMessage> sender;
};

DrawingUiState::DrawingUiState() = default;
DrawingUiState::DrawingUiState(DrawingUiState&&) noexcept = default;
DrawingUiState& DrawingUiState::operator=(DrawingUiState&&) noexcept = default;
DrawingUiState::~DrawingUiState() = default;

std::string dimension_ref_key(std::uint32_t view, const doc::DimRef& ref) {
  return std::to_string(view) + ":" + record::text_form(ref);
}

std::array<std::int64_t, 11> projection_slot(const ViewKey& key) {
  std::array<std::int64_t, 11> out{};
  std::copy(key.numbers.begin(), key.numbers.end(), out.begin());
  out[10] = key.pictorial ? 1 : 0;
  return out;
}

std::vector<ViewProjectionResult> view_projection_records(std::span<const ViewRequest> views,
                                                          std::span<const SharedProjection> outcomes) {
  std::vector<ViewProjectionResult> out;
  const std::size_t n = std::min(views.size(), outcomes.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    ViewProjectionResult r{io::projection_setup_key(views[i]), std::string()};
    if (outcomes[i]) r.projection = outcomes[i];
    else r.projection = std::string(i18n::ui("projection impossible", "projection failed"));
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

using kernel::traits::Point3;

double dot(const doc::Vec3& a, const Point3& p) { return a[0] * p.x + a[1] * p.y + a[2] * p.z; }
Vec2 in_view(const doc::Frame& f, const Point3& p) { return {dot(f.x, p), dot(f.y, p)}; }

std::string projection_failed_text() { return std::string(i18n::ui("projection impossible", "projection failed")); }
std::string model_not_found_text() { return std::string(i18n::ui("modele introuvable", "model not found")); }
std::string no_solid_text() { return std::string(i18n::ui("aucun solide a projeter", "no solid to project")); }

// The model less what lies between the viewer and the cutting plane.
kernel::adapter::Built<kernel::adapter::ShapeHandle> cut_model(const kernel::adapter::ShapeHandle& model,
                                                               const doc::ViewFrame& frame) {
  const auto box = kernel::adapter::measure_volume(model);
  const double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
  const double side = 4.0 * std::max(1.0, std::sqrt(dx * dx + dy * dy + dz * dz)) +
                      4.0 * (std::abs(frame.cut_origin[0]) + std::abs(frame.cut_origin[1]) + std::abs(frame.cut_origin[2]));
  auto tool = kernel::adapter::make_primitive(kernel::adapter::primitive::Box{side, side, side}, {0, 0, 0});
  if (!tool) return std::unexpected(tool.error());
  const doc::Vec3& u = frame.frame.x;
  const doc::Vec3& v = frame.frame.y;
  const doc::Vec3& w = frame.frame.n;
  const double h = side / 2;
  const double m[12] = {u[0], v[0], w[0], frame.cut_origin[0] + w[0] * h,
                        u[1], v[1], w[1], frame.cut_origin[1] + w[1] * h,
                        u[2], v[2], w[2], frame.cut_origin[2] + w[2] * h};
  auto placed = kernel::adapter::transform_shape(*tool, m);
  if (!placed) return std::unexpected(placed.error());
  auto cut = kernel::adapter::boolean_op(model, *placed, kernel::adapter::BooleanOp::Difference);
  if (!cut) return std::unexpected(cut.error());
  return std::move(cut->shape);
}

// The cut faces' outlines, each a closed chain of edge points in view coordinates.
std::vector<std::vector<Vec2>> section_outlines(const kernel::adapter::ShapeHandle& model, const doc::ViewFrame& frame) {
  kernel::traits::Placement plane;
  plane.origin = {frame.cut_origin[0], frame.cut_origin[1], frame.cut_origin[2]};
  plane.x_axis = {frame.frame.x[0], frame.frame.x[1], frame.frame.x[2]};
  plane.y_axis = {frame.frame.y[0], frame.frame.y[1], frame.frame.y[2]};
  auto curves = kernel::adapter::section_curves(model, plane, {});
  if (!curves) return {};
  return join_outline_edges(section_polylines_2d(*curves, frame.frame), 1e-5);
}

}  // namespace

std::vector<std::vector<Vec2>> section_polylines_2d(std::span<const kernel::adapter::EdgeRecord> edges,
                                                    const doc::Frame& frame) {
  std::vector<std::vector<Vec2>> out;
  for (const kernel::adapter::EdgeRecord& edge : edges) {
    if (edge.degenerate || edge.points.size() < 2) continue;
    std::vector<Vec2> line;
    for (const auto& p : edge.points) line.push_back(in_view(frame, p));
    out.push_back(std::move(line));
  }
  return out;
}

void drop_hidden_under_visible(std::vector<ProjectedLine>& lines, double tolerance) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool any_hidden = false;
  for (const ProjectedLine& line : lines) {
    any_hidden = any_hidden || !line.visible;
    for (const Vec2& p : line.points) {
      x0 = std::min(x0, p[0]);
      y0 = std::min(y0, p[1]);
      x1 = std::max(x1, p[0]);
      y1 = std::max(y1, p[1]);
    }
  }
  if (!any_hidden || x0 > x1) return;
  // The visible segments in a grid of at most 256 × 256 cells, each listed in every cell its box
  // (grown by the tolerance) touches.
  const double cell = std::max({(x1 - x0) / 256, (y1 - y0) / 256, 4 * tolerance, 1e-9});
  const auto nx = static_cast<std::int64_t>((x1 - x0) / cell) + 1, ny = static_cast<std::int64_t>((y1 - y0) / cell) + 1;
  const auto index = [&](double v, double lo, std::int64_t n) {
    return std::clamp(static_cast<std::int64_t>(std::floor((v - lo) / cell)), std::int64_t{0}, n - 1);
  };
  std::vector<std::vector<std::pair<Vec2, Vec2>>> grid(static_cast<std::size_t>(nx * ny));
  for (const ProjectedLine& line : lines) {
    if (!line.visible) continue;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const Vec2 a = line.points[i - 1], b = line.points[i];
      for (auto gx = index(std::min(a[0], b[0]) - tolerance, x0, nx); gx <= index(std::max(a[0], b[0]) + tolerance, x0, nx); ++gx)
        for (auto gy = index(std::min(a[1], b[1]) - tolerance, y0, ny); gy <= index(std::max(a[1], b[1]) + tolerance, y0, ny); ++gy)
          grid[static_cast<std::size_t>(gx * ny + gy)].emplace_back(a, b);
    }
  }
  const auto on_visible = [&](Vec2 p) {
    for (const auto& [a, b] : grid[static_cast<std::size_t>(index(p[0], x0, nx) * ny + index(p[1], y0, ny))]) {
      const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2, 0.0, 1.0) : 0.0;
      if (std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy) <= tolerance) return true;
    }
    return false;
  };
  // A hidden line every point and every segment middle of which lies on a visible one is not drawn.
  std::erase_if(lines, [&](const ProjectedLine& line) {
    if (line.visible || line.points.empty()) return false;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      if (!on_visible(line.points[i])) return false;
      if (i > 0 && !on_visible({(line.points[i - 1][0] + line.points[i][0]) / 2, (line.points[i - 1][1] + line.points[i][1]) / 2}))
        return false;
    }
    return true;
  });
}

std::vector<std::vector<Vec2>> join_outline_edges(std::vector<std::vector<Vec2>> edges, double tolerance) {
  const auto near = [&](Vec2 a, Vec2 b) { return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance; };
  std::vector<std::vector<Vec2>> loops;
  std::vector<bool> used(edges.size(), false);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (used[i] || edges[i].size() < 2) continue;
    used[i] = true;
    std::vector<Vec2> loop = std::move(edges[i]);
    for (bool grown = true; grown && !near(loop.front(), loop.back());) {
      grown = false;
      for (std::size_t j = 0; j < edges.size(); ++j) {
        if (used[j] || edges[j].size() < 2) continue;
        const bool forward = near(edges[j].front(), loop.back());
        if (!forward && !near(edges[j].back(), loop.back())) continue;
        if (!forward) std::reverse(edges[j].begin(), edges[j].end());
        loop.insert(loop.end(), edges[j].begin() + 1, edges[j].end());
        used[j] = true;
        grown = true;
        break;
      }
    }
    // The closing point is the first one again: the hatching closes each loop itself.
    if (loop.size() > 2 && near(loop.front(), loop.back())) loop.pop_back();
    loops.push_back(std::move(loop));
  }
  return loops;
}

namespace {

// A part without a colour of its own is shaded in this grey.
constexpr std::array<float, 3> kDefaultBodyColour{0.72f, 0.75f, 0.80f};

// One body as a shaded view draws it.
struct ShadedBody {
  features::SharedBody body;
  std::optional<Placement34> placement;
  std::array<float, 3> colour = kDefaultBodyColour;
};

// What the marks of every view are made from: the model's hole and boss axes and its cosmetic threads.
struct MarkSources {
  std::vector<ModelAxis> axes;
  std::vector<ThreadRecord> threads;
  std::vector<ReferencedBody> bodies;  // what the lines are matched to
  double diagonal = 0.0;               // of the placed bodies' box
};

// The diagonal of the box of every body's edge points, placed.
double edge_box_diagonal(const std::vector<ReferencedBody>& bodies) {
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (const ReferencedBody& body : bodies)
    for (const auto& edge : body.topology->edges)
      for (const auto& q : edge.points) {
        const Vec3 p = body.placement ? apply_placement(*body.placement, {q.x, q.y, q.z}) : Vec3{q.x, q.y, q.z};
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], p[k]);
          hi[k] = std::max(hi[k], p[k]);
        }
      }
  if (lo[0] > hi[0]) return 0.0;
  return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) + (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

// A tapped hole's thread lies inside the material: seen from the side its lines are hidden. The side
// lines run at the thread's thin diameter, the end lines across its full one; an end that runs out
// into a free face or a through end gets none.
ThreadRecord thread_record(const features::CosmeticThread& t, const std::optional<Placement34>& placement) {
  const auto placed = [&](const kernel::traits::Point3& p) {
    if (!placement) return Vec3{p.x, p.y, p.z};
    return apply_placement(*placement, {p.x, p.y, p.z});
  };
  ThreadRecord out;
  out.start = placed(t.start);
  out.end = placed(t.end);
  out.line_radius = t.thin_radius;
  out.outer_radius = t.diameter / 2;
  out.end_marks = {!t.start_open, !t.end_open};
  out.hidden = t.internal;
  return out;
}

// The kept side of a cut view, as the marks see it: the half behind the plane.
std::optional<CuttingPlane> kept_side(const ViewRequest& request) {
  if (request.frame.state != doc::FrameState::Cut) return std::nullopt;
  const auto& n = request.frame.frame.n;
  return CuttingPlane{request.frame.cut_origin, {-n[0], -n[1], -n[2]}};
}

// The view's lines, section outlines and bounds, or the text of the error the view shows.
std::expected<SharedProjection, std::string> project_one(const kernel::adapter::ShapeHandle& model, std::size_t faces,
                                                         double deflection, const ViewRequest& request) {
  auto view = std::make_shared<ViewProjection>();
  const kernel::adapter::ShapeHandle* body = &model;
  std::optional<kernel::adapter::ShapeHandle> kept;
  if (request.frame.state == doc::FrameState::Cut) {
    auto outlines = section_outlines(model, request.frame);
    auto cut = cut_model(model, request.frame);
    if (cut) {
      // A plane with the whole model on its removed side leaves an empty view, which is no failure.
      if (kernel::adapter::is_empty_shape(*cut)) return view;
      kept = std::move(*cut);
      body = &*kept;
      view->section_outlines = std::move(outlines);
    } else if (!outlines.empty()) {
      // The plane crosses the model and the cut failed: drawing the uncut model would show a wrong section.
      return std::unexpected(features::build_error_to_text(cut.error()));
    } else {
      // The plane misses the model: the whole of it is kept when its centre lies behind the plane.
      const auto box = kernel::adapter::measure_volume(model);
      const Point3 centre{(box.min.x + box.max.x) / 2 - request.frame.cut_origin[0],
                          (box.min.y + box.max.y) / 2 - request.frame.cut_origin[1],
                          (box.min.z + box.max.z) / 2 - request.frame.cut_origin[2]};
      if (!(dot(request.frame.frame.n, centre) < 0)) return view;
    }
  }
  const auto& f = request.frame.frame;
  kernel::adapter::ViewRequest kernel_request;
  kernel_request.direction = {f.n[0], f.n[1], f.n[2]};
  kernel_request.x_direction = {f.x[0], f.x[1], f.x[2]};
  kernel_request.deflection = deflection;
  kernel_request.hidden_lines = 1;
  // The exact removal is too slow past a few thousand faces; the mesh-based one takes over.
  kernel_request.exact = faces <= 3000 ? 1 : 0;
  auto lines = kernel::adapter::project_view(*body, kernel_request);
  if (!lines) return std::unexpected(features::build_error_to_text(lines.error()));
  std::vector<io::Polyline2> all;
  for (auto& line : *lines) {
    ProjectedLine out;
    out.visible = line.visible;
    out.kind = line.edge_kind;
    for (const auto& p : line.points) out.points.push_back({p[0], p[1]});
    all.push_back(out.points);
    view->lines.push_back(std::move(out));
  }
  for (const auto& chain : view->section_outlines) all.push_back(chain);
  const io::ViewGeometry bounds = io::polyline_bounds(std::move(all), {});
  view->min = bounds.lower;
  view->max = bounds.upper;
  const double extent = std::max(bounds.upper[0] - bounds.lower[0], bounds.upper[1] - bounds.lower[1]);
  drop_hidden_under_visible(view->lines, 1e-5 * extent + 1e-6);
  return view;
}

// The view's picture over its lines' box and 2 % of its longer side around, 1600 pixels along the
// longer side; each body in its part's colour. A cut view draws the part behind its plane, in the first
// body's colour. `whole` keeps the uncut bodies' meshes.
SharedShadedImage shade_one(const kernel::adapter::ShapeHandle& model, const std::vector<ShadedBody>& bodies,
                            const ViewRequest& request, const ViewProjection& view,
                            std::vector<render::ShadeBody>& whole) {
  const double w = view.max[0] - view.min[0], h = view.max[1] - view.min[1];
  if (w <= 0 && h <= 0) return nullptr;
  std::vector<render::ShadeBody> drawn;
  if (request.frame.state == doc::FrameState::Cut) {
    auto cut = cut_model(model, request.frame);
    if (!cut) return nullptr;
    auto made = tessellate::mesh_shape_auto(*cut);
    if (!made) return nullptr;
    render::ShadeBody body;
    body.mesh = std::make_shared<const tessellate::DisplayMesh>(std::move(*made));
    body.colour = bodies.empty() ? kDefaultBodyColour : bodies.front().colour;
    drawn.push_back(std::move(body));
  } else {
    if (whole.empty())
      for (const ShadedBody& b : bodies) {
        auto made = tessellate::mesh_shape_auto(b.body->shape);
        if (!made) continue;
        render::ShadeBody body;
        body.mesh = std::make_shared<const tessellate::DisplayMesh>(std::move(*made));
        body.colour = b.colour;
        if (b.placement) {
          std::array<double, 12> m{};
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m[static_cast<std::size_t>(4 * r + c)] = (*b.placement)[r][c];
          body.transform = m;
        }
        whole.push_back(std::move(body));
      }
    if (whole.empty()) return nullptr;
    drawn = whole;
  }
  const auto& f = request.frame.frame;
  render::ViewAxes axes;
  axes.toward = {f.n[0], f.n[1], f.n[2]};
  axes.right = {f.x[0], f.x[1], f.x[2]};
  axes.up = {f.y[0], f.y[1], f.y[2]};
  const double margin = 0.02 * std::max(w, h);
  return std::make_shared<const render::ShadedImage>(render::shade_view_image(
      drawn, axes, {view.min[0] - margin, view.min[1] - margin}, {view.max[0] + margin, view.max[1] + margin}, 1600));
}

using PlacedPart = DrawnPart;

PlacementMatrix compose(const PlacementMatrix& a, const PlacementMatrix& b) {
  PlacementMatrix out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      double v = c == 3 ? a[r][3] : 0.0;
      for (int k = 0; k < 3; ++k) v += a[r][k] * b[k][c];
      out[r][c] = v;
    }
  }
  return out;
}

// Every part of the assembly, sub-assemblies entered up to 8 deep, as `drawing_occurrences` lists them.
void place_parts(const doc::Document& document, std::uint64_t assembly, const PlacementMatrix& above, unsigned depth,
                 std::vector<std::uint32_t>& path, std::vector<DrawnPart>& out) {
  if (depth > 8 || assembly >= document.assemblies.size()) return;
  for (const doc::Component& c : document.assemblies[assembly].components) {
    const PlacementMatrix placed = compose(above, placement_matrix(c.transform));
    path.push_back(c.id.value);
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&c.source))
      place_parts(document, sub->value, placed, depth + 1, path, out);
    else
      out.push_back({path, std::get<doc::component_source::Part>(c.source).value, placed, nullptr});
    path.pop_back();
  }
}

// One view whole: its lines with the model element each comes from, its centre marks, axis lines and
// thread symbols; or the text of the error the view shows. Reads the model only, so that
// several views run it at once.
std::expected<SharedProjection, std::string> project_drawing_view(const kernel::adapter::ShapeHandle& model,
                                                                  std::size_t faces, double deflection,
                                                                  const ViewRequest& request, const MarkSources& marks,
                                                                  const ViewTally* tally) {
  auto made = project_one(model, faces, deflection, request);
  if (!made) return made;
  // The kernel's hidden-line pass hears no stop; the matching of its lines to the model's edges, as long
  // on a large model, is left out for a job given up.
  if (tally && tally->stopped()) return std::unexpected(projection_failed_text());
  auto view = std::make_shared<ViewProjection>(**made);
  const auto plane = kept_side(request);
  AutoCenters centres = build_auto_centers(marks.axes, request.frame.frame, plane);
  view->auto_centers = std::move(centres.marks);
  view->auto_center_refs = std::move(centres.references);
  view->thread_marks = build_thread_marks(marks.threads, request.frame.frame, plane);
  view->line_references = reference_projected_lines(view->lines, marks.bodies, marks.diagonal, request.frame.frame);
  return view;
}

}  // namespace

bool ViewTally::stopped() const { return stop && stop(); }

void ViewTally::add(std::size_t views) {
  const std::size_t now = done += views;
  if (!progress || total == 0) return;
  jobs::report_job_progress(
      *progress,
      fmt::format(fmt::runtime(i18n::ui("Vues projetees : {} sur {}", "Views projected: {} of {}")), now, total),
      static_cast<float>(now) / static_cast<float>(total));
}

bool simplify_part_threads(doc::Part& part) {
  bool changed = false;
  for (doc::Feature& f : part.features) {
    if (auto* thread = std::get_if<doc::feature_kind::Thread>(&f.kind); thread && !thread->value.cosmetic) {
      thread->value.cosmetic = true;
      changed = true;
    } else if (auto* hole = std::get_if<doc::feature_kind::Hole>(&f.kind); hole && hole->value.standard &&
                                                                          hole->value.standard->modeled) {
      hole->value.standard->modeled = false;
      changed = true;
    }
  }
  return changed;
}

std::optional<ProjectionResult> run_projection_job(const ProjectionJob& job, PartEvaluationCaches& caches,
                                                   const std::function<bool()>& superseded, ViewCache* views,
                                                   bool simplify_threads, ViewTally* tally) {
  ProjectionResult result;
  result.generation = job.generation;
  const auto* part_source = std::get_if<doc::drawing_source::Part>(&job.source);
  const auto* assembly_source = std::get_if<doc::drawing_source::Assembly>(&job.source);
  if ((!part_source && !assembly_source) || !job.document ||
      (part_source && part_source->value >= job.document->parts.size()) ||
      (assembly_source && assembly_source->value >= job.document->assemblies.size())) {
    result.error = model_not_found_text();
    return result;
  }
  // One cache a part: a cache holds one history, so two parts sharing one would evaluate each other
  // away at every job.
  if (caches.size() < job.document->parts.size()) caches.resize(job.document->parts.size());
  // The drawn shape: the part's body, or the assembly's parts placed in one compound.
  const kernel::adapter::ShapeHandle* shape = nullptr;
  std::optional<kernel::adapter::ShapeHandle> compound;
  std::size_t faces = 0;
  std::string state_text = record::text_form(job.document->parameters);
  const features::BodyTopology* naming = nullptr;
  features::PartEvaluation evaluation;
  std::vector<PlacedPart> placed;
  MarkSources marks;
  std::vector<ShadedBody> shaded_bodies;
  const auto colour_of = [&](std::uint64_t part) {
    const auto& c = job.document->parts[part].color;
    return c ? std::array<float, 3>{(*c)[0], (*c)[1], (*c)[2]} : kDefaultBodyColour;
  };
  if (part_source) {
    auto resolved = doc::resolve_part(*job.document, part_source->value);
    if (!resolved) {
      result.error = projection_failed_text();
      return result;
    }
    if (simplify_threads) (void)simplify_part_threads(resolved->part);
    evaluation = features::evaluate_part(caches[part_source->value], resolved->part, {});
    if (superseded()) return std::nullopt;
    const features::SharedBody& model = evaluation.model ? evaluation.model : evaluation.snapshot.body();
    if (!model || kernel::adapter::is_empty_shape(model->shape)) {
      result.error = no_solid_text();
      return result;
    }
    shape = &model->shape;
    marks.axes = collect_model_axes(model->topology, std::nullopt, {});
    for (const auto& t : features::cosmetic_threads(resolved->part, evaluation))
      marks.threads.push_back(thread_record(t, std::nullopt));
    shaded_bodies.push_back({model, std::nullopt, colour_of(part_source->value)});
    marks.bodies.push_back({&model->topology, std::nullopt, {}});
    faces = model->topology.faces.size();
    naming = evaluation.snapshot ? &evaluation.snapshot->topology : &model->topology;
    state_text += record::text_form(resolved->part);
  } else {
    std::vector<DrawnPart> occurrences;
    std::vector<std::uint32_t> path;
    const PlacementMatrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    place_parts(*job.document, assembly_source->value, identity, 0, path, occurrences);
    std::map<std::uint64_t, features::SharedBody> bodies;
    std::map<std::uint64_t, std::vector<features::CosmeticThread>> threads;
    std::vector<kernel::adapter::ShapeHandle> shapes;
    for (DrawnPart& occurrence : occurrences) {
      const std::uint64_t part = occurrence.part;
      const PlacementMatrix& placement = occurrence.placement;
      if (part >= job.document->parts.size()) continue;
      if (!bodies.contains(part)) {
        auto resolved = doc::resolve_part(*job.document, part);
        if (!resolved) continue;
        if (simplify_threads) (void)simplify_part_threads(resolved->part);
        const features::PartEvaluation made = features::evaluate_part(caches[part], resolved->part, {});
        if (superseded()) return std::nullopt;
        bodies[part] = made.model ? made.model : made.snapshot.body();
        threads[part] = features::cosmetic_threads(resolved->part, made);
        state_text += record::text_form(resolved->part);
      }
      const features::SharedBody& body = bodies[part];
      if (!body || kernel::adapter::is_empty_shape(body->shape)) continue;
      std::array<double, 12> matrix{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) matrix[static_cast<std::size_t>(4 * r + c)] = placement[r][c];
      auto moved = kernel::adapter::place_nonempty_shape(body->shape, matrix);
      if (!moved) {
        // Drawn without it, the assembly would look whole: the drawing says why it cannot be drawn.
        result.error = features::build_error_to_text(moved.error());
        return result;
      }
      shapes.push_back(std::move(*moved));
      faces += body->topology.faces.size();
      occurrence.body = body;
      std::vector<doc::ComponentId> path_ids;
      for (const std::uint32_t id : occurrence.path) path_ids.push_back(doc::ComponentId{id});
      for (ModelAxis& axis : collect_model_axes(body->topology, placement, path_ids)) marks.axes.push_back(std::move(axis));
      for (const auto& t : threads[part]) marks.threads.push_back(thread_record(t, placement));
      shaded_bodies.push_back({body, placement, colour_of(part)});
      marks.bodies.push_back({&body->topology, placement, path_ids});
      placed.push_back(std::move(occurrence));
    }
    if (shapes.empty()) {
      result.error = no_solid_text();
      return result;
    }
    compound.emplace(kernel::adapter::make_compound(shapes));
    shape = &*compound;
    state_text += record::text_form(job.document->assemblies[assembly_source->value]);
    for (const auto& [part, body] : bodies)
      if (body && job.document->parts[part].material)
        result.part_masses[part] =
            job.document->parts[part].material->density * kernel::adapter::measure_volume(body->shape).volume * 1e-9;
  }
  if (views) {
    const std::uint64_t state = std::hash<std::string>{}(state_text);
    if (views->model != state) *views = ViewCache{state, {}, std::nullopt, {}, {}};
  }
  std::optional<std::pair<std::array<double, 3>, double>> measure = views ? views->measure : std::nullopt;
  if (!measure) {
    const auto box = kernel::adapter::measure_volume(*shape);
    measure.emplace(std::array<double, 3>{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2,
                                          (box.min.z + box.max.z) / 2},
                    box.volume);
    if (views) views->measure = measure;
  }
  result.model_centre = measure->first;
  if (part_source) {
    const doc::Part& part = job.document->parts[part_source->value];
    if (part.material) result.part_masses[part_source->value] = part.material->density * measure->second * 1e-9;
  }
  marks.diagonal = edge_box_diagonal(marks.bodies);
  // The views not known yet, each on a worker of its own.
  if (superseded()) return std::nullopt;
  std::vector<SharedProjection> found(job.views.size());
  std::vector<std::optional<std::string>> failed(job.views.size());
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < job.views.size(); ++i) {
    const auto slot = projection_slot(job.views[i].first);
    if (views)
      if (auto known = views->views.find(slot); known != views->views.end()) found[i] = known->second;
    if (!found[i]) pending.push_back(i);
  }
  if (tally) tally->add(job.views.size() - pending.size());
  // The curves are sampled, and a large model meshed, to its size: 1/2000 of its box's diagonal.
  double deflection = 0.001;
  if (!pending.empty()) {
    const auto box = kernel::adapter::bounding_box(*shape);
    const double diagonal = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
    if (std::isfinite(diagonal)) deflection = std::max(diagonal / 2000.0, 0.001);
  }
  const auto project = [&](std::size_t i) {
    // A view not begun yet is never begun for a job given up.
    if (tally && tally->stopped()) return;
    const ViewRequest& request = job.views[i].second;
    // A cut view cuts a copy: the kernel's booleans may widen their operands' tolerances in place, and
    // the other workers read the model meanwhile.
    std::optional<kernel::adapter::ShapeHandle> own;
    if (request.frame.state == doc::FrameState::Cut) own.emplace(kernel::bridge::copy_shape(*shape));
    auto made = project_drawing_view(own ? *own : *shape, faces, deflection, request, marks, tally);
    if (made)
      found[i] = std::move(*made);
    else
      failed[i] = std::move(made.error());
    if (tally) tally->add(1);
  };
  {
    std::vector<std::jthread> workers;
    workers.reserve(pending.size());
    for (const std::size_t i : pending) {
      try {
        workers.emplace_back([&, i] {
          kernel::bridge::init_kernel_thread();
          project(i);
        });
      } catch (const std::system_error&) {
        project(i);  // no thread to spare: this one runs here
      }
    }
  }
  // Finished views serve the next job of the same model even when this one is superseded.
  if (views)
    for (const std::size_t i : pending)
      if (found[i]) views->views[projection_slot(job.views[i].first)] = found[i];
  if (superseded()) return std::nullopt;
  std::vector<ViewRequest> requests;
  requests.reserve(job.views.size());
  for (const auto& view : job.views) requests.push_back(view.second);
  // The worker's own reason, when it gave one, says more than the record's general text.
  for (ViewProjectionResult& record : view_projection_records(requests, found)) {
    const std::size_t i = result.views.size();
    if (auto* text = std::get_if<std::string>(&record.projection)) {
      result.error = failed[i] ? *failed[i] : std::move(*text);
      result.views.emplace_back(record.key, nullptr);
    } else {
      result.views.emplace_back(record.key, std::move(std::get<SharedProjection>(record.projection)));
    }
  }
  std::vector<render::ShadeBody> no_cache_meshes;
  for (const ViewKey& key : job.shaded) {
    if (superseded()) return std::nullopt;
    const auto slot = projection_slot(key);
    SharedShadedImage image;
    if (views)
      if (auto found = views->images.find(slot); found != views->images.end()) image = found->second;
    if (!image) {
      const auto request = std::find_if(job.views.begin(), job.views.end(), [&](const auto& v) { return v.first == key; });
      const auto view = std::find_if(result.views.begin(), result.views.end(), [&](const auto& v) { return v.first == key; });
      if (request != job.views.end() && view != result.views.end() && view->second)
        image = shade_one(*shape, shaded_bodies, request->second, *view->second, views ? views->meshes : no_cache_meshes);
      if (image && views) views->images[slot] = image;
    }
    if (image) result.images.emplace_back(key, std::move(image));
  }
  // Each reference once, in model space: every view of the sheet sees it from there.
  std::vector<ReferencedBody> naming_model;
  if (naming) naming_model.push_back({naming, std::nullopt, {}});
  const std::span<const ReferencedBody> model = naming ? std::span<const ReferencedBody>(naming_model) : marks.bodies;
  for (const doc::DimRef& ref : job.refs) result.reference_geometry.emplace_back(ref, resolve_dim_ref(model, ref));
  result.placed = std::move(placed);
  return result;
}

namespace {

bool third_angle(const doc::Drawing& drawing) { return drawing.standard == doc::DrawingStandard::Asme; }

const doc::Sheet* shown_sheet(const AppState& app, const doc::Drawing** drawing_out = nullptr) {
  if (app.edit_mode != EditMode::Drawing || app.active_drawing >= app.document->drawings.size()) return nullptr;
  const doc::Drawing& drawing = app.document->drawings[app.active_drawing];
  if (app.drawing->active_sheet >= drawing.sheets.size()) return nullptr;
  if (drawing_out) *drawing_out = &drawing;
  return &drawing.sheets[app.drawing->active_sheet];
}

// Whether a part of the job models a thread that the orthographic views draw instead.
bool job_models_a_thread(const ProjectionJob& job) {
  std::vector<std::uint64_t> parts;
  if (const auto* part = std::get_if<doc::drawing_source::Part>(&job.source)) parts.push_back(part->value);
  else
    for (std::uint64_t i = 0; i < job.document->parts.size(); ++i) parts.push_back(i);
  for (const std::uint64_t i : parts) {
    if (i >= job.document->parts.size()) continue;
    doc::Part copy = job.document->parts[i];
    if (simplify_part_threads(copy)) return true;
  }
  return false;
}

// The job's orthographic views from the model with its threads drawn, and, when a thread is modelled, its
// pictorial ones from the model as built, on a thread of their own at the same time.
std::optional<ProjectionResult> project_both_ways(const ProjectionJob& job, PartEvaluationCaches& cache,
                                                  ViewCache& views, PartEvaluationCaches& full_cache,
                                                  ViewCache& full_views, const std::function<bool()>& superseded,
                                                  ViewTally& tally) {
  const bool pictorial = std::ranges::any_of(job.views, [](const auto& v) { return v.first.pictorial; });
  if (!pictorial || !job.document || !job_models_a_thread(job))
    return run_projection_job(job, cache, superseded, &views, true, &tally);
  ProjectionJob plain = job, full = job;
  std::erase_if(plain.views, [](const auto& v) { return v.first.pictorial; });
  std::erase_if(full.views, [](const auto& v) { return !v.first.pictorial; });
  std::erase_if(plain.shaded, [](const ViewKey& k) { return k.pictorial; });
  std::erase_if(full.shaded, [](const ViewKey& k) { return !k.pictorial; });
  full.refs.clear();
  std::optional<ProjectionResult> helix;
  std::optional<std::jthread> side;
  try {
    side.emplace([&] {
      kernel::bridge::init_kernel_thread();
      helix = run_projection_job(full, full_cache, superseded, &full_views, false, &tally);
    });
  } catch (const std::system_error&) {
    // No thread to spare: the pictorial views come after the others.
  }
  auto result = run_projection_job(plain, cache, superseded, &views, true, &tally);
  if (side) side->join();
  else if (result) helix = run_projection_job(full, full_cache, superseded, &full_views, false, &tally);
  if (!result || !helix) return std::nullopt;
  for (auto& view : helix->views) result->views.push_back(std::move(view));
  for (auto& image : helix->images) result->images.push_back(std::move(image));
  if (!result->error) result->error = std::move(helix->error);
  return result;
}

void start_worker(DrawingUiState& state) {
  auto jobs_channel = jobs::make_channel<ProjectionJob>();
  auto results_channel = jobs::make_channel<ProjectionResult>();
  auto newest = std::make_shared<std::atomic<std::uint64_t>>(0);
  jobs::JobProgressHandle progress = jobs::new_job_progress();
  auto body = [receiver = std::move(jobs_channel.receiver), sender = std::move(results_channel.sender), newest,
               progress]() mutable {
    kernel::bridge::init_kernel_thread();
    // The orthographic views draw threads by their symbols; the pictorial ones show a modelled thread's
    // helix, from a model of their own, so the two never invalidate each other's views.
    PartEvaluationCaches cache, full_cache;
    ViewCache views, full_views;
    while (true) {
      auto job = receiver.recv();
      if (!job) return;
      // Only the newest job queued counts; the older ones are dropped unopened.
      while (auto later = receiver.try_recv()) job = std::move(later);
      if (job->generation < newest->load()) continue;
      const std::uint64_t generation = job->generation;
      const auto superseded = [&] { return newest->load() != generation; };
      ViewTally tally{progress, job->views.size(), superseded};
      tally.add(0);
      auto result = project_both_ways(*job, cache, views, full_cache, full_views, superseded, tally);
      if (!result || newest->load() != generation) continue;
      if (!sender.send(std::move(*result))) return;
      jobs::request_repaint();
    }
  };
  auto started = jobs::spawn_thread(jobs::kDrawingThread, std::move(body));
  if (!started) return;
  state.worker = std::make_unique<ProjectionWorker>(ProjectionWorker{
      std::move(jobs_channel.sender), std::move(results_channel.receiver), std::move(newest), std::move(progress)});
}

void apply_result(AppState& app, ProjectionResult result) {
  DrawingUiState& state = *app.drawing;
  if (result.generation != state.sent_generation) return;
  // Replaced whole: a view the result could not project (the body gone, a failed cut) shows no lines
  // from an earlier model under its error.
  state.projections.clear();
  for (auto& [key, view] : result.views)
    if (view) state.projections[projection_slot(key)] = std::move(view);
  state.reference_geometry.clear();
  for (auto& [ref, geometry] : result.reference_geometry)
    state.reference_geometry.insert_or_assign(record::text_form(ref), std::move(geometry));
  state.placed_parts = std::move(result.placed);
  state.shaded_images.clear();
  for (auto& [key, image] : result.images) state.shaded_images[projection_slot(key)] = std::move(image);
  state.model_centre = result.model_centre;
  state.part_masses = std::move(result.part_masses);
  state.projection_error = std::move(result.error);
  state.projection_pending = false;
}

// Once the four standard views are projected: one scale and a tidy layout, in the creation's step. While
// its drawing is not shown, or its views are still being projected, the arrangement waits; a failed
// projection or a view that is gone abandons it.
void complete_view_arrangement(AppState& app) {
  DrawingUiState& state = *app.drawing;
  if (!state.arrangement_pending || state.projection_pending) return;
  if (app.edit_mode != EditMode::Drawing || state.arrangement_drawing != app.active_drawing ||
      state.arrangement_sheet != state.active_sheet)
    return;
  if (state.arrangement_drawing >= app.document->drawings.size() ||
      state.arrangement_sheet >= app.document->drawings[state.arrangement_drawing].sheets.size()) {
    state.arrangement_pending = false;
    return;
  }
  doc::Drawing copy = app.document->drawings[state.arrangement_drawing];
  doc::Sheet& sheet = copy.sheets[state.arrangement_sheet];
  const doc::StandardViews& ids = state.arrangement_views;
  std::array<Vec2, 4> extents{};
  const std::uint32_t order[4] = {ids.front, ids.side, ids.top, ids.iso};
  for (std::size_t i = 0; i < 4; ++i) {
    auto request = io::view_projection_setup(sheet, order[i], third_angle(copy));
    if (!request) {
      state.arrangement_pending = false;
      return;
    }
    auto found = state.projections.find(projection_slot(io::projection_setup_key(*request)));
    if (found == state.projections.end() || !found->second) {
      // A failed projection, or an answer to the sheet as it stands that left the view out: it will not
      // come, and waiting would hold every caller that waits for the views.
      if (state.projection_error || state.sent_fingerprint) state.arrangement_pending = false;
      return;
    }
    extents[i] = {found->second->max[0] - found->second->min[0], found->second->max[1] - found->second->min[1]};
  }
  state.arrangement_pending = false;
  doc::arrange_standard_views(sheet, third_angle(copy), ids, extents);
  commit_drawing_change(app, std::move(copy), std::string(i18n::ui("Nouvelle mise en plan", "New drawing")), true);
}

}  // namespace

std::optional<ProjectionJob> shown_sheet_job(const AppState& app) {
  const doc::Drawing* drawing = nullptr;
  const doc::Sheet* sheet = shown_sheet(app, &drawing);
  if (!sheet) return std::nullopt;
  ProjectionJob job;
  job.source = drawing->source;
  job.document = std::make_shared<const doc::Document>(*app.document);
  const auto add_request = [&](const doc::Sheet& of, const doc::DrawingView& view) {
    auto request = io::view_projection_setup(of, view.id, third_angle(*drawing));
    if (!request) return;
    const ViewKey key = io::projection_setup_key(*request);
    if (std::none_of(job.views.begin(), job.views.end(), [&](const auto& v) { return v.first == key; }))
      job.views.emplace_back(key, *request);
    if (view.shaded && std::find(job.shaded.begin(), job.shaded.end(), key) == job.shaded.end()) job.shaded.push_back(key);
  };
  for (const auto& view : sheet->views) add_request(*sheet, view);
  // A section waiting for its placing click is cut ahead, looking either way, so that its preview has the
  // size of the view placed and the click shows the view at once.
  if (const auto* section = app.drawing->tool ? std::get_if<drawing_tool::Section>(&*app.drawing->tool) : nullptr)
    for (const std::int8_t look : {std::int8_t{1}, std::int8_t{-1}})
      if (auto placing = section_to_add(*drawing, *sheet, *section, {0.0, 0.0}, look)) {
        doc::Sheet placed = *sheet;
        const std::uint32_t id = doc::add_sheet_view(placed, std::move(placing->kind), placing->at, placing->scale);
        if (const doc::DrawingView* view = doc::find_view(placed, id)) add_request(placed, *view);
      }
  std::ranges::sort(job.shaded, {}, [](const ViewKey& k) { return projection_slot(k); });
  std::set<std::string> seen;
  for (const auto& dimension : sheet->dimensions)
    for (const auto& ref : dimension.refs) {
      if (std::holds_alternative<doc::dim_target::Annotation>(ref.target)) continue;
      if (!seen.insert(record::text_form(ref)).second) continue;  // measured by another dimension already
      job.refs.push_back(ref);
    }
  return job;
}

std::uint64_t projection_fingerprint(const ProjectionJob& job) {
  std::string text = record::text_form(job.source);
  if (const auto* part = std::get_if<doc::drawing_source::Part>(&job.source);
      part && job.document && part->value < job.document->parts.size())
    text += record::text_form(job.document->parts[part->value]);
  if (const auto* assembly = std::get_if<doc::drawing_source::Assembly>(&job.source); assembly && job.document) {
    // Every part and assembly: the drawn one's parts and sub-assemblies are among them.
    for (const auto& a : job.document->assemblies) text += record::text_form(a);
    for (const auto& p : job.document->parts) text += record::text_form(p);
  }
  if (job.document) text += record::text_form(job.document->parameters);
  // The views and references as sets: the sheet's order of its views, or a reference measured twice,
  // changes no projection.
  std::set<std::array<std::int64_t, 11>> views;
  for (const auto& [key, request] : job.views) views.insert(projection_slot(key));
  for (const auto& slot : views) text += record::text_form(slot);
  std::set<std::string> refs;
  for (const auto& ref : job.refs) refs.insert(record::text_form(ref));
  text += "|refs" + std::to_string(refs.size());
  for (const auto& key : refs) text += key + '\xff';
  text += "|shaded";
  std::set<std::array<std::int64_t, 11>> shaded;
  for (const auto& key : job.shaded) shaded.insert(projection_slot(key));
  for (const auto& slot : shaded) text += record::text_form(slot);
  // SipHash-1-3 under zero keys, as every fingerprint of the document's texts.
  record::Sip13 hash;
  hash.write(text);
  return hash.finish();
}

namespace {

// Another document shown: the caches, the selection, the tool and the fit belong to the old one. A new
// drawing's arrangement, asked for since, is the new document's and stays.
void forget_other_document(AppState& app) {
  DrawingUiState& state = *app.drawing;
  if (state.document_seen == app.document_key) return;
  if (state.document_seen) {
    const bool arranging = state.arrangement_pending;
    const auto drawing = state.arrangement_drawing, sheet = state.arrangement_sheet;
    const doc::StandardViews views = state.arrangement_views;
    reset_drawing_state(app);
    state.arrangement_pending = arranging;
    state.arrangement_drawing = drawing;
    state.arrangement_sheet = sheet;
    state.arrangement_views = views;
  }
  state.document_seen = app.document_key;
}

void send_if_changed(AppState& app) {
  forget_other_document(app);
  DrawingUiState& state = *app.drawing;
  while (state.worker) {
    auto result = state.worker->results.try_recv();
    if (result) {
      apply_result(app, std::move(*result));
      continue;
    }
    if (result.error() == jobs::RecvError::Disconnected) {
      // The thread ended without an answer: drop it so that the next poll starts afresh.
      state.worker.reset();
      if (state.projection_pending) state.projection_error = projection_failed_text();
      state.projection_pending = false;
    }
    break;
  }
  // The inputs are looked at again only after an edit, or when another drawing or sheet is shown.
  // And when a section line is drawn, whose view is projected before it is placed.
  std::uint64_t section_line = 0;
  if (const auto* section = state.tool ? std::get_if<drawing_tool::Section>(&*state.tool) : nullptr) {
    record::Sip13 hash;
    std::string text = std::to_string(section->parent);
    for (const Vec2& end : section->line) text += ' ' + std::to_string(end[0]) + ' ' + std::to_string(end[1]);
    hash.write(text);
    section_line = hash.finish() | 1u;
  }
  const std::array<std::uint64_t, 6> seen{app.journal->revision, app.document_key, app.active_drawing,
                                          state.active_sheet, app.edit_mode == EditMode::Drawing ? 1u : 0u,
                                          section_line};
  if (state.inputs_seen == seen) return;
  auto job = shown_sheet_job(app);
  if (!job) {
    state.inputs_seen = seen;
    return;
  }
  const std::uint64_t fingerprint = projection_fingerprint(*job);
  if (state.sent_fingerprint == fingerprint) {
    state.inputs_seen = seen;
    return;
  }
  if (!state.worker) start_worker(state);
  if (!state.worker) {
    state.projection_error = std::string(jobs::spawn_failed_text().ui());
    state.arrangement_pending = false;
    return;
  }
  state.inputs_seen = seen;
  job->generation = ++state.sent_generation;
  state.worker->newest->store(job->generation);
  state.sent_fingerprint = fingerprint;
  state.projection_pending = true;
  (void)state.worker->jobs.send(std::move(*job));
}

}  // namespace

void poll_drawing_projections(AppState& app) {
  // The call gone, answered or given up (its client's cancel, the card's, Escape): its job ends with it.
  if (app.drawing->job_hold && (app.drawing->job_call.expired() || jobs::cancelled(app.drawing->job_cancel)))
    end_drawing_job(app);
  // The shown drawing gone (its creation undone, another document's undo): the workspace is left; a sheet
  // gone shows the first one.
  if (app.edit_mode == EditMode::Drawing) {
    if (app.active_drawing >= app.document->drawings.size()) {
      reset_drawing_state(app);
      app.edit_mode = EditMode::Part;
      request_rebuild(app);
      sync_item_tabs(app);
      return;
    }
    if (app.drawing->active_sheet >= app.document->drawings[app.active_drawing].sheets.size())
      app.drawing->active_sheet = 0;
  }
  send_if_changed(app);
  // After the send: a result that arrived with changed inputs waits for the newer one.
  complete_view_arrangement(app);
}

namespace {

// A pending arrangement holds a wait only while it can go on: its drawing and sheet shown in the workspace.
bool arrangement_waits(const AppState& app) {
  const DrawingUiState& state = *app.drawing;
  return state.arrangement_pending && app.edit_mode == EditMode::Drawing &&
         state.arrangement_drawing == app.active_drawing && state.arrangement_sheet == state.active_sheet;
}

}  // namespace

bool drawing_projections_busy(const AppState& app) { return app.drawing->projection_pending || arrangement_waits(app); }

bool drawing_job_running(const AppState& app) {
  const DrawingUiState& state = *app.drawing;
  return state.job_hold && !state.job_call.expired() && app.file_task->has_value() &&
         (*app.file_task)->cancel == state.job_cancel;
}

void hold_drawing_job(AppState& app, std::weak_ptr<const void> call, jobs::CancelFlag cancel) {
  DrawingUiState& state = *app.drawing;
  if (!cancel || app.file_task->has_value() || !state.worker || !state.projection_pending) return;
  std::string title(i18n::ui("Projection des vues", "Projecting the views"));
  log_operation(context_title(app), fmt::format("{} : {}", i18n::ui("Tache", "Task"), title));
  auto channel = jobs::make_channel<DocumentJobMessage>();
  *app.file_task =
      DocumentJob{std::nullopt, std::move(title), std::move(channel.receiver), state.worker->progress, cancel};
  state.job_hold = std::make_unique<HeldProjectionJob>(HeldProjectionJob{std::move(channel.sender)});
  state.job_call = std::move(call);
  state.job_cancel = std::move(cancel);
}

void end_drawing_job(AppState& app) {
  DrawingUiState& state = *app.drawing;
  // The slot first: with its channel closed and the job still there, the slot's poll would read a failure.
  if (state.job_hold && app.file_task->has_value() && (*app.file_task)->cancel == state.job_cancel)
    app.file_task->reset();
  state.job_hold.reset();
  state.job_call.reset();
  state.job_cancel.reset();
}

void wait_for_drawing_projections(AppState& app, std::chrono::milliseconds limit) {
  if (const std::optional<std::uint64_t> from = app.drawing->parked_call_from) {
    poll_drawing_projections(app);
    if (drawing_projections_busy(app) && app.drawing->changes_stored == *from) throw ProjectionsUnderWay{};
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  while (true) {
    poll_drawing_projections(app);
    if (!drawing_projections_busy(app)) return;
    if (std::chrono::steady_clock::now() - start > limit) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void wait_for_drawn_model(AppState& app) {
  if (const std::optional<std::uint64_t> from = app.drawing->parked_call_from; from && app.drawing->changes_stored == *from) {
    const bool rebuilding = app.part_state->rebuild_receiver || app.part_state->rebuild_again;
    if (rebuilding || app.assembly->assembly_job) throw ProjectionsUnderWay{};
  }
  wait_for_rebuild(app);
}

void reset_drawing_state(AppState& app) {
  end_drawing_job(app);
  if (app.drawing->worker) app.drawing->worker->newest->store(~std::uint64_t{0});
  // A tool call under way keeps its count: the reset is no change of its own.
  const std::uint64_t changes = app.drawing->changes_stored;
  const std::optional<std::uint64_t> parked = app.drawing->parked_call_from;
  // The dialog's exports end themselves: one whose drawing is no longer shown reports it.
  std::vector<DialogExport> exports = std::move(app.drawing->dialog_exports);
  std::vector<std::weak_ptr<const void>> queued = std::move(app.drawing->queued_calls);
  *app.drawing = DrawingUiState();
  app.drawing->queued_calls = std::move(queued);
  app.drawing->changes_stored = changes;
  app.drawing->parked_call_from = parked;
  app.drawing->dialog_exports = std::move(exports);
}

}  // namespace vx::app
