#pragma once
// What a click in the part view means for the open dialog's sketches: the named sketch curve under the
// pointer and the unbranched chain through it, where the pointer's ray meets a sketch's plane, and the
// closed profile holding that point (the regions of one sketch kept in a one-entry cache, since the
// overlay asks for them every frame); and the click that changes the dialog's profile choice.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/profile_chains.hpp"
#include "render/viewport.hpp"

namespace vx::doc {
struct Feature;
}

namespace vx::app {

struct AppState;

using SketchRegionList = std::shared_ptr<const std::vector<features::ProfileRegion>>;

// The closed regions of an evaluated sketch of the active part (open chains left out); empty for a
// feature that is no sketch or a sketch the evaluation did not place. Kept while the document revision,
// the evaluation, the active part and the sketch stay.
SketchRegionList cached_sketch_regions(const AppState& app, doc::FeatureId sketch);

// Where the pointer's ray meets the plane, in the plane's own coordinates; none when the ray runs
// along it or the view's projection gives no ray.
std::optional<doc::Vec2> click_to_sketch_point(const AppState& app, const features::SketchFrame& plane,
                                               const render::ScreenRect& rect, float x, float y);

struct SketchCurveHit {
  doc::FeatureId sketch{};
  std::string key;
  bool operator==(const SketchCurveHit&) const = default;
};
// The curve of the given sketches nearest the pointer within 6 points (12 once touch input was seen);
// on equal distances the earlier sketch, curve and segment.
std::optional<SketchCurveHit> nearest_sketch_curve(const AppState& app, const std::vector<doc::FeatureId>& sketches,
                                                   const render::ScreenRect& rect, float x, float y);

struct SketchCurvesHit {
  doc::FeatureId sketch{};
  std::vector<std::string> keys;
  bool operator==(const SketchCurvesHit&) const = default;
};
// The nearest curve, or with `chain` every curve joined to it through ends where exactly two curves
// meet, in the sketch's curve order.
std::optional<SketchCurvesHit> pick_sketch_curves(const AppState& app, const std::vector<doc::FeatureId>& sketches,
                                                  const render::ScreenRect& rect, float x, float y, bool chain);

// A sketch curve's name and its polyline on the sketch's plane, in model space.
struct CurvePolyline {
  std::string key;
  std::vector<features::Point3> points;
};
// The named curves of a 2D or 3D sketch of the active part that the evaluation placed, construction
// curves left out, in curve order.
std::vector<CurvePolyline> sketch_curve_polylines(const AppState& app, doc::FeatureId sketch);

// The ends of a sketch's named curves, for the chain walk.
struct CurveEnds {
  std::string key;
  features::Point3 first{};
  features::Point3 last{};
};
// The ends of the named curves of a sketch of the active part that the evaluation placed, in curve order.
std::vector<CurveEnds> sketch_curve_ends(const AppState& app, doc::FeatureId sketch);
// The entries with an end within 1e-4 of the point, ascending.
std::vector<std::size_t> curves_at_point(const std::vector<CurveEnds>& ends, features::Point3 point);
// The chain through `start` walked over ends shared by exactly two curves; indices ascending.
std::vector<std::size_t> walk_curve_chain(const std::vector<CurveEnds>& ends, std::size_t start);

struct ClosedProfileHit {
  features::ProfileRegion region;
  doc::Vec2 point{};
};
// The first cached region of the sketch holding the point under the pointer on its plane.
std::optional<ClosedProfileHit> pick_closed_profile(const AppState& app, doc::FeatureId sketch,
                                                    const render::ScreenRect& rect, float x, float y);
struct NearestProfileHit {
  doc::FeatureId sketch{};
  ClosedProfileHit hit;
};
// Of the sketches whose closed profile holds the point under the pointer, the one whose plane the
// pointer's ray meets nearest the eye, the profile the view shows there (a click inside a profile in
// front of a wider one means the nearer); on equal depths the earlier sketch.
std::optional<NearestProfileHit> nearest_closed_profile(const AppState& app, const std::vector<doc::FeatureId>& sketches,
                                                        const render::ScreenRect& rect, float x, float y);

// The open dialog's feature while clicks choose its profiles and the view shows them: a feature of the
// active part, a pipe only while its path is the pick target, an extrusion only with a sketch and no
// limit plane.
std::optional<doc::Feature> profile_choice_feature(const AppState& app);

// A primary click offered to the open dialog's profile choice: curves first (a double click takes the
// chain), then closed profiles, then a sketch curve filling a sketch input still unset (a 3D sketch only
// a path). A change is written back merged with the feature's previous edit and
// rebuilt; true when the click was taken. `add`: Shift, Ctrl or the touch layouts' multiple selection.
bool profile_choice_click(AppState& app, const render::ScreenRect& rect, float x, float y, bool add,
                          bool double_click);

}  // namespace vx::app
