#pragma once
// Record descriptors of the environment lights, for their text form (record/record.hpp is heavy, so
// only code that prints or reads these records includes this header).
#include "raytrace/trace_records.hpp"
#include "record/record.hpp"

VX_RECORD_WITH(vx::materials::Vec3,
               (vx::record::RecordOptions{.name = "Vec3", .array_only = true, .plain_length = true, .tuple_text = true}),
               VX_F(x), VX_F(y), VX_F(z))
VX_RECORD_WITH(vx::raytrace::TraceLight, (vx::record::RecordOptions{.name = "Light"}), VX_F(direction),
               VX_F(cos_max), VX_F(radiance))
VX_RECORD(vx::raytrace::Environment, VX_F(kind), VX_F(brightness), VX_F(rotation), VX_F(lights))

VX_RECORD_EXTERN(vx::materials::Vec3)
VX_RECORD_EXTERN(vx::raytrace::TraceLight)
VX_RECORD_EXTERN(vx::raytrace::Environment)
