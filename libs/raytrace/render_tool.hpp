#pragma once
// What the render_image tool reads of its arguments: the image size and passes.
#include "doc-model/records/appearance_records.hpp"
#include "raytrace/render_job.hpp"
#include "record/json.hpp"

namespace vx::raytrace {

// "width", "height", "passes" as non-negative JSON integers (anything else is ignored). With one side
// given the other follows at 4:3; with none the document's size; then clamped as a render start does.
RenderSize render_tool_size(const record::Json& args, const doc::RenderSettings& settings);

}  // namespace vx::raytrace
