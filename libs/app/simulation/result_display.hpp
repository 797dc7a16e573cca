#pragma once
// What the simulation viewport shows: the skin of the meshed bodies, moved by the displacements and
// coloured by the chosen quantity while the results are shown (current, or kept out of date on their
// own meshes), or the optimised shape; the range of a quantity and the colour ramp that the skin, the
// legend and the report share. UI thread only.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/simulation/simulation_state.hpp"
#include "quorlax/solver/results.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

struct AppState;

// One body's skin for `result_surface_mesh`.
struct SkinContext {
  std::span<const quorlax::Vec3> displacements;  // global node numbering; empty: undeformed
  double scale = 0.0;
  std::uint32_t node_offset = 0;
  std::uint32_t face_offset = 0;
  bool edges = false;
};

// Appends the body's deformed boundary (four sub-triangles per quadratic boundary triangle), flat
// shaded per boundary triangle, and the global node number of every vertex it creates.
void result_surface_mesh(const quorlax::FemMesh& mesh, const SkinContext& context, tessellate::DisplayMesh& out,
                         std::vector<std::uint32_t>& node_numbers);

// The surface flat shaded, degenerate triangles left out; free-surface triangles (and those past the
// label list) take `default_face`, the others their label through `face_of`.
tessellate::DisplayMesh shape_display_mesh(const quorlax::IsoSurface& surface,
                                           const std::function<std::uint32_t(std::uint32_t)>& face_of,
                                           std::uint32_t default_face);

// The nodal field of a quantity in the first load case; empty without one.
std::vector<double> quantity_values(const SolveOutcome& outcome, ShownQuantity quantity);
quorlax::ResultQuantity nodal_field(ShownQuantity quantity);

// (smallest, largest) finite value of the stored results' quantity; none without any.
std::optional<std::pair<double, double>> result_range(const AppState& app, ShownQuantity quantity);
// Finds the range of every quantity of the outcome once, on the solve's thread.
void fill_result_ranges(SolveOutcome& outcome);

// The ramp colour of band 0..11 (sRGB, 0..1).
std::array<float, 3> band_colour(std::size_t band);
// The band of a value over [low, high] (the safety factor reversed, so that low factors are red).
std::size_t value_band(double v, double low, double high, ShownQuantity quantity);
// `value_band` for many values over one [low, high]: the band rises with the value (falls for the safety
// factor), so the least value of each band is found once by a search over the doubles, and a value's
// band is the number of those bounds it passes; the same band as `value_band` for every value.
struct ValueBands {
  std::array<double, 11> cuts{};
  bool flat = false;     // high <= low: every value is in the middle band
  bool falling = false;  // the safety factor
  std::uint8_t operator()(double v) const {
    if (flat) return 6;
    if (std::isnan(v)) return 0;  // as value_band: a value that is not a number is not the worst one
    unsigned n = 0;
    if (falling) {
      for (const double c : cuts) n += v < c ? 1u : 0u;
    } else {
      for (const double c : cuts) n += v >= c ? 1u : 0u;
    }
    return static_cast<std::uint8_t>(n);
  }
};
ValueBands value_bands(double low, double high, ShownQuantity quantity);
// The band's colour in linear RGBA for per-vertex colours.
std::array<float, 4> mesh_display_colour(double v, double low, double high, ShownQuantity quantity);
// The band's sRGB bytes as the screen shows them: truncated.
std::array<std::uint8_t, 3> screen_band_colour(std::size_t band);
// The band's sRGB bytes as the report writes them: to the nearest, reversed for the safety factor.
std::array<std::uint8_t, 3> result_band_colour(std::size_t band, ShownQuantity quantity);

// The colour range of the shown skin: the quantity's range, a safety scale spanning at most one decade.
std::pair<double, double> colour_range(std::pair<double, double> range, ShownQuantity quantity);

// The displacement scale of the chosen deformation: none when nothing moves.
std::optional<double> deformation_scale(DeformationMode mode, std::span<const quorlax::Vec3> displacements,
                                        const tessellate::DisplayMesh* model);

// Rebuilds the simulation viewport's mesh when what it shows changed (`result_display_key`).
void refresh_result_display(AppState& app);

// The optimised shape to show: a running optimisation's latest preview, else a current result's surface
// at the study's threshold (rebuilt when the threshold moved); none when the shape is not asked for.
std::shared_ptr<const quorlax::IsoSurface> optimized_shape_mesh(AppState& app);

}  // namespace vx::app
