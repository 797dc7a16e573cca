/*
 * Turns the tree's eye settings into lists of indices that the viewport can skip. Hidden solids
 * and surface bodies first mark their faces in one flag array; the face and edge lists are then
 * read off those flags, which keeps them ascending and free of duplicates. The per-frame update
 * provides the surface cache, runs this computation and stores the result in the viewport.
 */
#include "app/frame/hidden_bodies.hpp"

#include <algorithm>
#include <memory>

#include "app/browser/browser_action.hpp"
#include "app/browser/surface_table.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "features/evaluate.hpp"

namespace vx::app {

HiddenBodies hidden_bodies(const AppState& app) {
  HiddenBodies out;
  if (!app.evaluation || !app.evaluation->snapshot) return out;
  const doc::Index part = active_part(app);
  const DocumentViewState& view = *app.tree_view;
  const bool all = view.bodies.contains(part);
  const auto solid_hidden = [&](const doc::BodyId& id) { return all || view.solids.contains({part, id}); };
  // The entries are ordered by part first, so this lands on the part's first entry if it has one.
  // With entries {1, 7} and {3, 2}, part 2 lands on {3, 2}, and the comparison of the part then
  // rejects it.
  const auto surface_it = view.surfaces.lower_bound({part, 0});
  const bool surfaces_hidden = all || (surface_it != view.surfaces.end() && surface_it->first == part);
  const bool solids_hidden = all || std::ranges::any_of(view.solids, [&](const auto& s) { return s.first == part; });
  // Most frames hide nothing: no table is gathered then.
  if (!solids_hidden && !surfaces_hidden) return out;

  const features::PartEvaluation& evaluation = *app.evaluation;
  const std::size_t face_count = evaluation.snapshot->topology.faces.size();
  std::vector<char> hidden(face_count, 0);
  // Indices beyond the snapshot's faces are dropped, so a range or row that doesn't match it
  // cannot write outside the array.
  const auto hide = [&](std::size_t f) {
    if (f < face_count) hidden[f] = 1;
  };
  const std::size_t solids = evaluation.bodies.size();
  for (std::size_t b = 0; b < solids; ++b) {
    if (!solid_hidden(evaluation.bodies[b].id)) continue;
    out.bodies.push_back(static_cast<std::uint32_t>(b));
    // The ranges are half-open. A body without a range is still listed as hidden, but marks no
    // faces.
    if (b < evaluation.body_face_ranges.size())
      for (std::uint64_t f = evaluation.body_face_ranges[b].first; f < evaluation.body_face_ranges[b].second; ++f)
        hide(static_cast<std::size_t>(f));
  }
  if (surfaces_hidden) {
    std::vector<features::SurfaceBodyRow> fresh;
    // Points at the cached table or at the local one, which is declared outside the branch so that
    // it outlives it.
    const std::vector<features::SurfaceBodyRow>* rows = &fresh;
    if (app.browser->surfaces) rows = &surface_table(app, *app.browser->surfaces);
    else fresh = surface_table(app);
    for (std::size_t s = 0; s < rows->size(); ++s) {
      const features::SurfaceBodyRow& row = (*rows)[s];
      // The tree keys a surface's eye by its key's hash, cut to an index.
      if (!all && !view.surfaces.contains({part, static_cast<doc::Index>(row.key_hash)})) continue;
      // Surface bodies are numbered after the solids: with 3 solids, the second surface is body 4.
      out.bodies.push_back(static_cast<std::uint32_t>(solids + s));
      for (const std::size_t f : row.faces) hide(f);
    }
  }
  for (std::size_t f = 0; f < face_count; ++f)
    if (hidden[f]) out.faces.push_back(static_cast<std::uint32_t>(f));
  const auto& edges = evaluation.snapshot->topology.edges;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    // A missing face counts as gone, so a border edge leaves with its single face, while an edge
    // shared with a visible face stays.
    const auto gone = [&](const std::optional<std::uint64_t>& f) { return !f || (*f < face_count && hidden[*f]); };
    // An edge with no face at all stays: it is no body's.
    if ((edges[e].face_a || edges[e].face_b) && gone(edges[e].face_a) && gone(edges[e].face_b))
      out.edges.push_back(static_cast<std::uint32_t>(e));
  }
  return out;
}

void update_hidden_bodies(AppState& app) {
  // Created here because hidden_bodies takes the state as const and can only use a cache that
  // already exists.
  if (!app.browser->surfaces) app.browser->surfaces = std::make_shared<SurfaceTableCache>();
  HiddenBodies now = hidden_bodies(app);
  render::Viewport& view = app.viewport;
  view.hidden_bodies.assign(now.bodies.begin(), now.bodies.end());
  if (view.hidden_faces != now.faces) view.hidden_faces = std::move(now.faces);
  if (view.hidden_edges != now.edges) view.hidden_edges = std::move(now.edges);
}

}  // namespace vx::app
