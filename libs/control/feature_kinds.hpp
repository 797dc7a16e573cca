#pragma once
// Feature kinds as clients name them, and what the catalogue's examples say about a kind: its name and
// the fields an example fills.
#include <string>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "record/json.hpp"

namespace vx::control {

// "Sketch", "Extrude", ... the variant key of the kind's JSON form; "Surface/<op>" and
// "Construction/<element>" name the inner variant too.
std::string feature_kind_name(const doc::FeatureKind& kind);

// The kind name of an example in the form of add_feature's `feature` member; "" when it reads as no kind.
std::string example_kind_name(const record::Json& example);

// The parameter names an example fills (one level deeper when its payload is a single nested variant), in
// byte order; empty for any other shape.
std::vector<std::string> example_field_names(const record::Json& example);

}  // namespace vx::control
