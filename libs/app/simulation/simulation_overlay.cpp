/*
 * Turns the simulation state into lists of shapes in screen points and paints nothing itself. The
 * title, the legend and the stale caption rest on the same currency checks of the results and
 * meshes, so they agree on what is out of date. A condition marker takes a longer path: a stored
 * face becomes a global index, then a centre and normal in world coordinates, then a point through
 * the camera, and a face that fails one of these steps gets no marker. The banner is made in two
 * steps, first its text and fraction, then its shapes. The functions read app.simulation without
 * testing it, so it must be set before they are called.
 */
#include "app/simulation/simulation_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "app/simulation/result_display.hpp"
#include "app/simulation/result_number.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/number.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"

namespace vx::app {

namespace {

std::string legend_title(ShownQuantity q) {
  switch (q) {
    case ShownQuantity::Displacement: return fmt::format("{} (mm)", i18n::ui("Deplacement", "Displacement"));
    case ShownQuantity::VonMises: return "Von Mises (MPa)";
    case ShownQuantity::MaxPrincipal:
      return fmt::format("{} (MPa)", i18n::ui("Contrainte principale max.", "Max. principal stress"));
    case ShownQuantity::MinPrincipal:
      return fmt::format("{} (MPa)", i18n::ui("Contrainte principale min.", "Min. principal stress"));
    case ShownQuantity::Safety: return std::string(i18n::ui("Coefficient de securite", "Safety factor"));
  }
  // Reached only by a value outside the enumerators; the legend then has an empty title.
  return {};
}

// Zero stands alike for no handle, a state that cannot be read and a job that has given no
// fraction yet, so the banner shows an empty bar in each case.
float read_fraction(const jobs::JobProgressHandle& progress) {
  if (!progress) return 0.0f;
  const std::optional<jobs::ProgressState> state = progress->read();  // none when its lock is broken
  return state ? state->fraction.value_or(0.0f) : 0.0f;
}

using P2 = std::array<float, 2>;

// The centre and normal of a global face in world coordinates.
struct FaceFrame {
  std::array<double, 3> centre{};
  std::array<double, 3> normal{};
};

// Outside the assembly workspace the global index is the position in the evaluated part's own face
// list, and `scope` is not read. In the assembly the body whose range holds the index supplies the
// face, and its placement carries the frame into world coordinates. None when nothing is evaluated
// or the index fits no face.
std::optional<FaceFrame> face_frame(AppState& app, std::span<const ScopeBody> scope, std::uint64_t global) {
  if (app.edit_mode != EditMode::Assembly) {
    if (!app.evaluation || !app.evaluation->snapshot) return std::nullopt;
    const auto& faces = app.evaluation->snapshot->topology.faces;
    if (global >= faces.size()) return std::nullopt;
    const auto& f = faces[global];
    return FaceFrame{{f.centroid.x, f.centroid.y, f.centroid.z}, {f.normal.x, f.normal.y, f.normal.z}};
  }
  for (const ScopeBody& body : scope) {
    if (global < body.face_start || global >= body.face_end || !body.shared) continue;
    // The range test reads face_start and face_end, but the place within the body counts from
    // face_offset. An index below that offset would wrap to a huge unsigned number, which the size
    // test then rejects.
    const std::uint64_t local = global - body.face_offset;
    const auto& faces = body.shared->topology.faces;
    if (local >= faces.size()) return std::nullopt;
    const auto& f = faces[local];
    // Three rows of four numbers, the fourth of each row being the translation. A body without a
    // placement gets the identity, so its frame stays as evaluated.
    const std::array<double, 12> m = body.placement.value_or(std::array<double, 12>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    FaceFrame frame;
    const double c[3] = {f.centroid.x, f.centroid.y, f.centroid.z};
    const double n[3] = {f.normal.x, f.normal.y, f.normal.z};
    for (int r = 0; r < 3; ++r) {
      frame.centre[r] = m[4 * r] * c[0] + m[4 * r + 1] * c[1] + m[4 * r + 2] * c[2] + m[4 * r + 3];
      // A normal is a direction, so the translation m[4 * r + 3] is left out. Sharing the centre's
      // linear part keeps it perpendicular to the face as long as the placement does not scale
      // unevenly.
      frame.normal[r] = m[4 * r] * n[0] + m[4 * r + 1] * n[1] + m[4 * r + 2] * n[2];
    }
    return frame;
  }
  return std::nullopt;
}

std::optional<P2> screen_of(const render::OrbitCamera& camera, const OverlayRect& view, const std::array<double, 3>& p) {
  // OverlayRect holds two corners while ScreenRect takes a corner and a size, hence the
  // subtractions.
  const render::ScreenRect rect{view.x0, view.y0, view.x1 - view.x0, view.y1 - view.y0};
  return render::visible_point(camera, rect, {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
}

bool inside(const OverlayRect& view, const P2& p) {
  // Points on the border count as inside; a NaN coordinate fails the comparisons and counts as
  // outside.
  return p[0] >= view.x0 && p[0] <= view.x1 && p[1] >= view.y0 && p[1] <= view.y1;
}

}  // namespace

Rgba colour_at(Rgba colour, double percent) {
  Rgba out{};
  // Alpha is scaled together with the colour channels, as premultiplied colours need. {30, 58,
  // 138, 255} at 35 gives {11, 20, 48, 89}, since 10.5 rounds away from zero. `percent` must stay
  // within 0 to 100, or the result may not fit a byte.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(std::lround(colour[i] * percent / 100.0));
  return out;
}

OverlayShapes condition_markers(AppState& app, const render::OrbitCamera& camera, const OverlayRect& view,
                                const MarkerPalette& palette) {
  OverlayShapes out;
  const doc::Simulation& study = active_study(app);
  const StudyScope scope = current_study_scope(app);
  const std::optional<SelectedCondition> selected = app.simulation->selected_condition;
  auto is_selected = [&](ConditionKind kind, std::size_t index) {
    // The study has one list of kept faces, so the index means nothing for that kind and is
    // ignored.
    return selected && selected->kind == kind && (kind == ConditionKind::KeptFaces || selected->index == index);
  };
  // A fully transparent black gets width 0, which draws no outline.
  auto outline = [](Rgba c) { return c == Rgba{} ? 0.0f : 1.5f; };
  // Every face of the list that resolves and shows inside the view, with its frame and screen point.
  auto each_face = [&](const std::vector<doc::SimFace>& faces, auto&& draw) {
    for (const doc::SimFace& face : faces) {
      const std::optional<std::uint64_t> global = global_face_index(app, face);
      if (!global) continue;
      const std::optional<FaceFrame> frame = face_frame(app, *scope, *global);
      if (!frame) continue;
      const std::optional<P2> at = screen_of(camera, view, frame->centre);
      // Only the centre point is tested, so a marker near the border can reach a few points past
      // the view.
      if (!at || !inside(view, *at)) continue;
      draw(*frame, *at);
    }
  };
  const Rgba kept = is_selected(ConditionKind::KeptFaces, 0) ? kConditionHighlight : palette.accent;
  each_face(study.topology.kept_faces, [&](const FaceFrame&, P2 p) {
    out.polygons.push_back({{{p[0], p[1] - 7}, {p[0] + 7, p[1]}, {p[0], p[1] + 7}, {p[0] - 7, p[1]}},
                            colour_at(kept, 35), kept, outline(kept)});
  });
  for (std::size_t i = 0; i < study.mesh.local.size(); ++i) {
    const Rgba c = is_selected(ConditionKind::LocalSize, i) ? kConditionHighlight : palette.success;
    each_face(study.mesh.local[i].faces, [&](const FaceFrame&, P2 p) {
      // A single point with a radius of 8 is painted as a circle.
      out.polygons.push_back({{p}, colour_at(c, 25), c, outline(c), 8.0f});
      out.texts.push_back({"h", p[0], p[1], OverlayAnchor::Centre, 11.0f, OverlayInk::Text});
      // Pushed together with the text above, so that entry i of text_colours belongs to entry i of
      // texts.
      out.text_colours.push_back(c);
    });
  }
  for (std::size_t i = 0; i < study.contacts.size(); ++i) {
    const Rgba c = is_selected(ConditionKind::Contact, i) ? kConditionHighlight : palette.warning;
    auto square = [&](bool filled) {
      // `filled` is captured by copy because it is a parameter of `square` and is gone when
      // each_face calls the returned lambda. Side a gets filled squares and side b hollow ones,
      // which tells the two sides of a contact apart.
      return [&, filled](const FaceFrame&, P2 p) {
        out.polygons.push_back({{{p[0] - 5, p[1] - 5}, {p[0] + 5, p[1] - 5}, {p[0] + 5, p[1] + 5}, {p[0] - 5, p[1] + 5}},
                                filled ? c : Rgba{}, c, outline(c), 0.0f});
      };
    };
    each_face(study.contacts[i].a, square(true));
    each_face(study.contacts[i].b, square(false));
  }
  for (std::size_t i = 0; i < study.supports.size(); ++i) {
    const Rgba c = is_selected(ConditionKind::Support, i) ? kConditionHighlight : palette.accent;
    each_face(study.supports[i].faces, [&](const FaceFrame&, P2 p) {
      // With y down, the triangle's tip touches the face centre and its base lies 12 points below;
      // the open line at 15 is the ground under it.
      out.polygons.push_back({{p, {p[0] + 7, p[1] + 12}, {p[0] - 7, p[1] + 12}}, colour_at(c, 35), c, outline(c)});
      out.polygons.push_back({{{p[0] - 10, p[1] + 15}, {p[0] + 10, p[1] + 15}}, {}, c, 1.5f, 0.0f, false});
    });
  }
  for (std::size_t i = 0; i < study.loads.size(); ++i) {
    const doc::SimLoad& load = study.loads[i];
    const Rgba c = is_selected(ConditionKind::Load, i) ? kConditionHighlight : palette.error;
    each_face(load.faces, [&](const FaceFrame& frame, P2 p) {
      std::array<double, 3> d{};
      // A force keeps its own direction on every face of the load, whereas a pressure follows each
      // face's normal.
      if (const auto* f = std::get_if<doc::load_type::Force>(&load.kind)) d = {f->value[0], f->value[1], f->value[2]};
      else if (const auto* q = std::get_if<doc::load_type::Pressure>(&load.kind)) {
        // A NaN is neither above nor below zero, so it would pass for a zero pressure in the next
        // line.
        if (std::isnan(q->value)) return;
        // A positive pressure pushes against the normal, into the face: value 2 on normal (0, 0,
        // 1) gives d = (0, 0, -1). A zero pressure gives a zero direction, which ends without an
        // arrow further down.
        const double s = q->value > 0 ? -1.0 : q->value < 0 ? 1.0 : 0.0;
        d = {s * frame.normal[0], s * frame.normal[1], s * frame.normal[2]};
      } else {
        return;  // gravity has no marker
      }
      const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // A zero length gives infinity here and an infinite length gives 0. Both fail the test
      // below, which leaves the tip on the centre, so the screen length n becomes 0 and no arrow
      // is drawn.
      const double inverse = 1.0 / length;
      std::array<double, 3> tip = frame.centre;
      if (std::isfinite(inverse) && inverse != 0.0)
        for (int k = 0; k < 3; ++k) tip[k] += d[k] * inverse;
      // The tip lies one model unit from the centre and serves only to find the arrow's direction
      // on screen; neither its distance nor the size of the load shows in the marker.
      const std::optional<P2> q = screen_of(camera, view, tip);
      if (!q) return;
      const float dx = (*q)[0] - p[0];
      const float dy = (*q)[1] - p[1];
      const float n = std::sqrt(dx * dx + dy * dy);
      // A load along the line of sight projects onto the centre itself and has no screen
      // direction. Written as !(n > 0), the test also catches a NaN, and the division below needs
      // a nonzero n.
      if (!(n > 0) || !std::isfinite(n)) return;
      const P2 u{dx / n, dy / n};
      // w is u turned by a quarter turn and gives the arrow head its width. For p = (100, 50) and
      // u = (1, 0), the shaft runs from (60, 50) to p and the head's back corners are (90, 55) and
      // (90, 45), so the arrow ends on the face.
      const P2 w{-u[1], u[0]};
      out.polygons.push_back({{{p[0] - 40 * u[0], p[1] - 40 * u[1]}, p}, {}, c, 2.0f, 0.0f, false});
      out.polygons.push_back({{p,
                               {p[0] - 10 * u[0] + 5 * w[0], p[1] - 10 * u[1] + 5 * w[1]},
                               {p[0] - 10 * u[0] - 5 * w[0], p[1] - 10 * u[1] - 5 * w[1]}},
                              c, {}, 0.0f});
    });
  }
  return out;
}

std::string simulation_title(AppState& app) {
  const std::string_view kind =
      app.edit_mode == EditMode::Assembly ? i18n::ui("Assemblage", "Assembly") : i18n::ui("Piece", "Part");
  std::string_view state;
  // The order of the tests matters: simulation_results_shown is also true for current results, so
  // asking it first would call them outdated. Results, even outdated ones, take precedence over
  // the state of the mesh.
  if (simulation_results_current(app))
    state = i18n::ui("Resultats", "Results");
  else if (simulation_results_shown(app))
    state = i18n::ui("Resultats perimes (le design ou l'etude ont change)", "Outdated results (the design or the study changed)");
  else if (study_meshes_current(app))
    state = i18n::ui("Maillage", "Mesh");
  else if (study_meshes_stored(app))
    state = i18n::ui("Maillage perime (le design a change)", "Outdated mesh (the design changed)");
  else
    state = "Simulation";
  return fmt::format("{} \u00B7 {}", kind, state);
}

OverlayShapes result_legend(AppState& app, const OverlayRect& view) {
  OverlayShapes out;
  const SimulationState& state = *app.simulation;
  if (!state.result_display_range || !simulation_results_shown(app)) return out;
  const auto [low, high] = *state.result_display_range;
  const ShownQuantity q = state.result_quantity;
  const float x = view.x0 + 14;
  out.texts.push_back({legend_title(q), x, view.y0 + 44, OverlayAnchor::TopLeft, 12.0f, OverlayInk::Text});
  const float y0 = view.y0 + 64;
  for (int i = 0; i < 12; ++i) {
    const auto k = static_cast<std::size_t>(q == ShownQuantity::Safety ? 11 - i : i);
    // Swatch 0 spans y0 + 176 to y0 + 192 and swatch 11 spans y0 to y0 + 16, so they stack upwards
    // without gaps.
    out.fills.push_back({{x, y0 + 176 - 16.0f * i, view.x0 + 32, y0 + 192 - 16.0f * i}, screen_band_colour(k)});
  }
  out.texts.push_back({format_result_number(low), view.x0 + 38, y0 + 192, OverlayAnchor::LeftMiddle, 11.0f,
                       OverlayInk::SecondaryText});
  // Boundary 0 is written above as `low` itself. With low = 10 and high = 70, j = 3 gives 25 at y0
  // + 144, the edge shared by swatches 2 and 3.
  for (int j = 1; j <= 12; ++j)
    out.texts.push_back({format_result_number((j * (high - low)) / 12 + low), view.x0 + 38, y0 + 192 - 16.0f * j,
                         OverlayAnchor::LeftMiddle, 11.0f, OverlayInk::SecondaryText});
  return out;
}

std::optional<OverlayText> stale_results_caption(AppState& app, const OverlayRect& view) {
  if (!app.simulation->result_display_range || simulation_results_current(app) || !simulation_results_shown(app))
    return std::nullopt;
  // Below the lowest boundary's text (at y0 + 192, y0 = the view's top + 64).
  return OverlayText{std::string(i18n::ui("Resultats perimes", "Outdated results")), view.x0 + 14, view.y0 + 270,
                     OverlayAnchor::TopLeft, 12.0f, OverlayInk::Warning};
}

// The slots are tested in a fixed order and the first one filled wins. Smoothing and contact
// searches get no banner, although simulation_busy counts them.
std::optional<JobBanner> job_banner(const AppState& app) {
  const SimulationState& state = *app.simulation;
  if (state.meshing_job)
    return JobBanner{std::string(i18n::ui("Maillage en cours...", "Meshing...")), read_fraction(state.meshing_job->progress)};
  if (state.solve_job)
    return JobBanner{std::string(i18n::ui("Calcul en cours...", "Solving...")), read_fraction(state.solve_job->progress)};
  if (state.optimisation_job) {
    const OptimisationJob& job = *state.optimisation_job;
    // Until the first preview arrives there is no iteration to report, so the bar stays empty.
    if (!job.latest) return JobBanner{std::string(i18n::ui("Optimisation en cours...", "Optimizing...")), 0.0f};
    const TopologyPreview& p = *job.latest;
    const std::string c = format_result_number(p.compliance);
    const std::string v = i18n::format_number(p.volume_fraction * 100.0, 1);
    // The fraction is the iteration over the limit, 15 of 60 giving 0.25; the limit is raised to
    // at least 1 so that a zero never divides.
    return JobBanner{i18n::ui_english() ? fmt::format("Iteration {}: compliance {} mJ, volume {} %", p.iteration, c, v)
                                        : fmt::format("Iteration {} : souplesse {} mJ, volume {} %", p.iteration, c, v),
                     static_cast<float>(static_cast<double>(p.iteration) /
                                        static_cast<double>(std::max<std::uint64_t>(job.iteration_limit, 1)))};
  }
  return std::nullopt;
}

OverlayShapes banner_shapes(const JobBanner& banner, const OverlayRect& view) {
  OverlayShapes out;
  const float cx = (view.x0 + view.x1) / 2;
  // Keeps the bar within its track when a job reports a fraction outside 0 to 1.
  const float f = std::clamp(banner.fraction, 0.0f, 1.0f);
  out.fills.push_back({{cx - 120, view.y1 - 40, cx + 120, view.y1 - 34}, {}, OverlayInk::Raised, 3.0f});
  // Pushed after the track so that it comes later in the list. A fraction of 0.25 fills 60 of the
  // 240 points, from cx - 120 to cx - 60.
  out.fills.push_back({{cx - 120, view.y1 - 40, cx - 120 + 240 * f, view.y1 - 34}, {}, OverlayInk::Accent, 3.0f});
  out.texts.push_back({banner.text, cx, view.y1 - 46, OverlayAnchor::BottomCentre, 12.0f, OverlayInk::SecondaryText});
  return out;
}

}  // namespace vx::app
