#pragma once
// Annotations a part keeps about the bodies and features of its history (body and surface names,
// body colours, saved plane views), and cutting a history back with everything tied to what goes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/part_records.hpp"

namespace vx::doc {

std::string body_display_name(const Part& part, const BodyId& body, std::string_view default_name);
void set_body_name(Part& part, const BodyId& body, std::string name);
std::string surface_display_name(const Part& part, std::string_view key, std::string_view default_name);
void set_surface_name(Part& part, std::string key, std::string name);
// No colour removes the target's colour.
void set_body_color(Part& part, const ColorTarget& target, const std::optional<Color>& color);
void upsert_plane_view(Part& part, const PlaneView& view);

// Removes the features from position `length` on and every record tied to them by id; returns their
// ids in history order.
std::vector<FeatureId> truncate_features(Part& part, Index length);

}  // namespace vx::doc
