// The engine code of the feature kind, compiled once here.
#include "doc-model/records/feature_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::FeatureKind)
