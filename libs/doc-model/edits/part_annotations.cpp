/*
 * Names, colours and plane views sit in plain lists on the part, each entry carrying the body,
 * key, target or feature it belongs to. Name and colour setters erase every entry of their key
 * before appending, so one entry is left at most and a changed one moves to the end. Lookups take
 * the first match, then a fallback. Cutting the history collects the ids of the lost features
 * first and then clears the lists by those ids.
 */
#include "doc-model/edits/part_annotations.hpp"

#include <algorithm>

namespace vx::doc {

namespace {

// The range from tab to carriage return takes in line feed, vertical tab and form feed. Empty text
// counts as blank.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

bool is_removed(const std::vector<FeatureId>& removed, FeatureId id) {
  return std::find(removed.begin(), removed.end(), id) != removed.end();
}

bool body_of_removed(const AppearanceOverride& o, const std::vector<FeatureId>& removed) {
  const auto* body = std::get_if<appearance_target::Body>(&o.target);
  return body && is_removed(removed, body->value.feature);
}

}  // namespace

std::string body_display_name(const Part& part, const BodyId& body, std::string_view default_name) {
  for (const auto& [id, name] : part.body_names)
    if (id == body) return name;
  // The part-wide name stands in for the default "Corps1" alone; a second body keeps its own
  // default. An entry in body_names wins even when its text is blank.
  if (default_name == "Corps1" && part.body_name && !blank(*part.body_name)) return *part.body_name;
  return std::string(default_name);
}

void set_body_name(Part& part, const BodyId& body, std::string name) {
  std::erase_if(part.body_names, [&](const auto& entry) { return entry.first == body; });
  part.body_names.emplace_back(body, std::move(name));
}

std::string surface_display_name(const Part& part, std::string_view key, std::string_view default_name) {
  for (const auto& [k, name] : part.surface_names)
    if (k == key) return name;
  return std::string(default_name);
}

void set_surface_name(Part& part, std::string key, std::string name) {
  std::erase_if(part.surface_names, [&](const auto& entry) { return entry.first == key; });
  part.surface_names.emplace_back(std::move(key), std::move(name));
}

void set_body_color(Part& part, const ColorTarget& target, const std::optional<Color>& color) {
  std::erase_if(part.body_colors, [&](const BodyColor& c) { return c.target == target; });
  if (color) part.body_colors.push_back({target, *color});
}

void upsert_plane_view(Part& part, const PlaneView& view) {
  for (auto& v : part.plane_views)
    if (v.feature == view.feature) {
      // Overwriting in place keeps the view's position in the list.
      v = view;
      return;
    }
  part.plane_views.push_back(view);
}

std::vector<FeatureId> truncate_features(Part& part, Index length) {
  std::vector<FeatureId> removed;
  if (part.features.size() <= length) return removed;
  // The ids must be read before the resize destroys the features. With five features and length 3,
  // the ids at positions 3 and 4 are returned.
  for (Index i = length; i < part.features.size(); ++i) removed.push_back(part.features[i].id);
  part.features.resize(length);

  std::erase_if(part.bindings, [&](const Binding& b) { return is_removed(removed, b.feature); });
  std::erase_if(part.body_names, [&](const auto& entry) { return is_removed(removed, entry.first.feature); });
  std::erase_if(part.plane_views, [&](const PlaneView& v) { return is_removed(removed, v.feature); });
  std::erase_if(part.body_colors, [&](const BodyColor& c) {
    // A colour whose target is not a body stays.
    const auto* body = std::get_if<color_target::Body>(&c.target);
    return body && is_removed(removed, body->value.feature);
  });
  std::erase_if(part.appearances, [&](const AppearanceOverride& o) { return body_of_removed(o, removed); });
  std::erase_if(part.simulation.body_materials,
                [&](const BodyMaterial& m) { return is_removed(removed, m.body.feature); });
  return removed;
}

}  // namespace vx::doc
