#pragma once
// What a part keeps of another component's plane, axis or point when it is edited in its assembly: the
// element placed in the part's coordinates turned into the stored form, and when a stored one still
// stands for the element.
#include <optional>

#include "assembly/frame.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::app {

// A plane gets unit in-plane axes made from its unit normal alone (Duff et al.'s branch-free basis), so
// the same plane always gets the same axes; an axis keeps a unit direction, zero when it has none. None
// for a plane without a normal and for what is no plane, axis or point.
std::optional<doc::ExternalGeometry> external_geometry_of(const assembly::ElementFrame& frame);

// Same kind, points within 1e-9, directions and axes within 1e-12.
bool same_external_geometry(const doc::ExternalGeometry& a, const doc::ExternalGeometry& b);

// The geometry to store after an update: `fresh`, unless `stored` still stands for it. A stored plane
// with the same origin and normal keeps its own axes, however they were made, so that what is sketched
// on it does not turn.
const doc::ExternalGeometry& updated_external_geometry(const doc::ExternalGeometry& stored,
                                                       const doc::ExternalGeometry& fresh);

}  // namespace vx::app
