/*
 * Turns feature kinds and catalogue examples into names through one path: an example is first read
 * into a kind, then named by the same function as a live feature, so the two names can be
 * compared.
 */
#include "control/feature_kinds.hpp"

#include "doc-model/records/app_values.hpp"

namespace vx::control {
namespace {

using record::Json;

// A variant's name in its JSON form: the text itself, or the key of a one-key object.
std::string variant_key(const Json& form) {
  if (form.is_string()) return form.get<std::string>();
  if (form.is_object() && !form.empty()) return form.begin().key();
  return {};
}

}  // namespace

std::string feature_kind_name(const doc::FeatureKind& kind) {
  // These four are named from the alternative held, without building their JSON form.
  if (std::holds_alternative<doc::feature_kind::Sketch>(kind)) return "Sketch";
  if (std::holds_alternative<doc::feature_kind::Solid>(kind)) return "Solid";
  if (std::holds_alternative<doc::feature_kind::Form>(kind)) return "Form";
  if (std::holds_alternative<doc::feature_kind::Sketch3d>(kind)) return "Sketch3d";
  Json form = doc::feature_kind_to_value_app(kind);
  std::string key = variant_key(form);
  // {"Surface": {"X": ...}} gives "Surface/X"; a form that is bare text has no inner value to read
  // and keeps its plain key.
  if ((key == "Surface" || key == "Construction") && form.is_object())
    return key + "/" + variant_key(form.begin().value());
  return key;
}

std::string example_kind_name(const Json& example) {
  if (!example.is_string() && !example.is_object()) return {};
  auto kind = doc::feature_kind_from_value_app(example);
  if (!kind) return {};
  return feature_kind_name(*kind);
}

std::vector<std::string> example_field_names(const Json& example) {
  std::vector<std::string> out;
  if (!example.is_object() || example.empty()) return out;
  const Json* payload = &example.begin().value();
  if (!payload->is_object() || payload->empty()) return out;
  // Only the shape decides: {"K": {"a": {"b": 1, "c": 2}}} gives b and c, {"K": {"a": 1}} gives a.
  if (payload->size() == 1 && payload->begin().value().is_object()) payload = &payload->begin().value();
  for (const auto& [key, value] : payload->items()) out.push_back(key);
  return out;
}

}  // namespace vx::control
