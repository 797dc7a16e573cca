#pragma once
// The application's JSON entry points for the part records (control tools, control server, session):
// the engine's generic reading and writing under the names the callers use.
#include <expected>

#include "doc-model/records/part_records.hpp"
#include "record/record.hpp"

namespace vx::doc {

using record::Json;
template <class T>
using Read = std::expected<T, record::Error>;

inline Json part_to_value_app(const Part& v) { return record::to_value(v); }
inline Json feature_to_value_app(const Feature& v) { return record::to_value(v); }
// A one-key object whose key is the kind's name.
inline Json feature_kind_to_value_app(const FeatureKind& v) { return record::to_value(v); }
inline Json body_id_to_value_app(const BodyId& v) { return record::to_value(v); }
inline Json constraint3d_to_value_app(const Constraint3d& v) { return record::to_value(v); }
inline Json brep_form_to_value_app(const BrepForm& v) { return record::to_value(v); }
inline Json cage_to_value_app(const Cage& v) { return record::to_value(v); }
inline Json cage_symmetry_to_value_app(const Symmetry& v) { return record::to_value(v); }

inline Read<Part> part_from_value(Json v) { return record::from_value<Part>(std::move(v)); }
inline Read<Feature> feature_from_value(Json v) { return record::from_value<Feature>(std::move(v)); }
inline Read<FeatureKind> feature_kind_from_value_app(Json v) { return record::from_value<FeatureKind>(std::move(v)); }
inline Read<Constraint3d> constraint3d_from_value_app(Json v) { return record::from_value<Constraint3d>(std::move(v)); }
inline Read<BrepForm> brep_form_from_value_app(Json v) { return record::from_value<BrepForm>(std::move(v)); }
inline Read<Symmetry> cage_symmetry_from_value_app(Json v) { return record::from_value<Symmetry>(std::move(v)); }
inline Read<MateRefData> mate_ref_data_from_value(Json v) { return record::from_value<MateRefData>(std::move(v)); }

}  // namespace vx::doc
