#pragma once
// Which closed profiles or curves of its sketches a feature takes: the record fields that hold such a
// choice (the profile slots of each kind) and the two rules by which a click in the view changes one.
// An empty choice is the whole sketch.
#include <cstdint>
#include <string>
#include <vector>

#include "doc-model/records/feature_records.hpp"

namespace vx::features {
struct ProfileRegion;
}

namespace vx::app {

enum class ProfileSlotKind : std::uint8_t { ClosedProfiles = 0, CurveKeys = 1 };

// One choice of a record beside its sketch (0 while none is set). `points` is the seed-point list of a
// ClosedProfiles slot, `keys` the curve-key list of a CurveKeys slot; both point into the record.
struct ProfileSlot {
  ProfileSlotKind kind = ProfileSlotKind::ClosedProfiles;
  doc::FeatureId sketch{};
  std::vector<doc::Vec2>* points = nullptr;
  std::vector<std::string>* keys = nullptr;
};

// The kind's slots in their fixed order: an extrusion's, revolution's or emboss's profiles; a sweep's
// profiles then path curves; the curves of a rib, a pipe's path, a split by sketch, a pattern or a
// construction along a sketch path; a surface extrusion's or revolution's curves, a surface sweep's
// profile then path curves. Other kinds have none.
std::vector<ProfileSlot> profile_slots(doc::FeatureKind& kind);
// The slots' sketches, in slot order, from a copy of the kind.
std::vector<doc::FeatureId> profile_slot_sketches(const doc::FeatureKind& kind);

// A double click (`replace`) takes the picked chain. With `add`, picked keys all chosen already leave the
// choice, else the new ones are appended. A plain click on exactly the current choice gives the whole
// sketch back, any other takes the picked keys.
void apply_curve_pick(std::vector<std::string>& choice, std::vector<std::string> picked, bool add, bool replace);
// A click inside a profile that holds no seed point chooses it (the click point is kept as its seed);
// inside one that holds seed points, all of them go.
void toggle_closed_profile(std::vector<doc::Vec2>& choice, const features::ProfileRegion& region, doc::Vec2 point);

// Inside the region's outer loop and outside all of its holes.
bool region_holds(const features::ProfileRegion& region, doc::Vec2 point);

}  // namespace vx::app
