#pragma once
// Private to the kernel libraries' .cpp files: reading curve records into kernel edges. Both functions
// raise kernel failures (Standard_Failure or a subclass, with an English text); the operation that
// reads the stream catches them.
#include <TopoDS_Edge.hxx>

#include "kernel/model/profile/curve_stream.hpp"

namespace vx::kernel::model {

// The value at the reader's position, advancing it; "profile data truncated" past the end.
double next_stream_value(CurveStreamReader& reader);

// A count read through next_stream_value (see stream_count).
std::int32_t next_stream_count(CurveStreamReader& reader);

// Reads exactly one curve record and returns its new edge.
TopoDS_Edge decode_curve_stream(CurveStreamReader& reader);

}  // namespace vx::kernel::model
