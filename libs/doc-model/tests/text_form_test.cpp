// Diagnostic text forms derived from the descriptors: every field whatever its JSON omission rule,
// ids as tuple records, optional values, groups, variants by their own names.
#include <gtest/gtest.h>

#include <string>

#include "doc-model/records/part_records.hpp"
#include "record_io.hpp"

namespace vx::doc {
namespace {

using testing::text_of;

// Numbers keep a mark of their type: a floating value shows a decimal point or an exponent (1.0,
// 1e-5), an integer shows neither, and negative zero keeps its sign. Quotes and line breaks inside
// strings come out escaped.
TEST(TextForm, CompactForms) {
  Helix3d helix;
  helix.axis = {0, 0, 1};
  helix.pitch = 2;
  helix.turns = 5;
  // A filled optional prints as Some(2) and an empty one as None, so the reader can tell an absent
  // value from a zero.
  helix.along = 2;
  const MateRef mate{{ComponentId{2}}, mate_element::Datum{FeatureId{4}}};
  Part part;
  part.body_names = {{BodyId{FeatureId{3}, 1}, "B"}};
  // The components are single precision. The expected text is 0.1, the shortest form for a float;
  // widening to double before printing would show the extra digits 0.10000000149.
  part.color = Color{0.1f, 1.0f, 0.0f};
  // Each row holds the text obtained and the text wanted. Both are built before the loop, so a
  // value changed after this point would not reach its row.
  const struct {
    std::string got, want;
  } cases[] = {
      {text_of(BodyId{FeatureId{3}, 1}), "BodyId { feature: FeatureId(3), index: 1 }"},
      {text_of(Point3d{{1, 0, -0.0}, std::nullopt}), "Point3d { position: [1.0, 0.0, -0.0], anchor: None }"},
      {text_of(PointRef{point_ref::SketchPoint{FeatureId{2}, 5}}), "SketchPoint { sketch: FeatureId(2), point: 5 }"},
      {text_of(PointRef{point_ref::Origin{}}), "Origin"},
      {text_of(helix),
       "Helix3d { axis: [0.0, 0.0, 1.0], pitch: 2.0, turns: 5.0, taper: 0.0, clockwise: false, along: Some(2), "
       "reversed: false }"},
      {text_of(LoftSection{loft_section::Sketch{FeatureId{4}}}), "Sketch(FeatureId(4))"},
      {text_of(LoftSection{loft_section::Edges{}}), "Edges([])"},
      {text_of(SurfaceOp{surface_op::Unstitch{}}), "Unstitch"},
      {text_of(ShellFeature{{}, 1.0, false, {}}),
       "ShellFeature { faces: [], thickness: 1.0, outward: false, walls: [] }"},
      {text_of(mate), "MateRef { path: [ComponentId(2)], element: Datum(FeatureId(4)) }"},
      {text_of(Primitive{primitive::Box{40, 20, 1e-5}}), "Box { width: 40.0, depth: 20.0, height: 1e-5 }"},
      {text_of(FaceRef{"a\"b\n", {0, 0, 0}}), R"(FaceRef { name: "a\"b\n", hint: [0.0, 0.0, 0.0] })"},
      {text_of(part),
       "Part { name: \"Part1\", features: [], parameters: [], bindings: [], color: Some([0.1, 1.0, 0.0]), "
       "material: None, body_name: None, body_names: [(BodyId { feature: FeatureId(3), index: 1 }, \"B\")], "
       "appearance: None, appearances: [], surface_names: [], plane_views: [], body_colors: [], link: None, "
       "simulation: Simulation { mesh: SimMesh { order: Quadratic, size: 0.0, grading: 0.3, curvature: 2.0, "
       "thin_layers: 1.0, local: [] }, material: None, supports: [], loads: [], contacts: [], body_materials: [], "
       "topology: Topology { volume_fraction: 0.3, filter_radius: 0.0, max_iterations: 60, threshold: 0.5, "
       "keep_conditions: true, kept_faces: [], kept_depth: 0.0, fixed: [], patch_size: 0.0 } }, measures: [], "
       "properties: PartProperties { designation: \"\", reference: \"\", "
       "supplier: \"\", supplier_reference: \"\" }, next_id: 1 }"},
  };
  // The check is non-fatal, so one run reports each row that differs.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// The second argument asks for the spread form. Each nesting level adds four spaces, each member
// ends with a comma, the last included, and even the single number inside FeatureId gets its own
// line, at eight spaces.
TEST(TextForm, MultiLineIndentsEachLevel) {
  EXPECT_EQ(text_of(BodyId{FeatureId{3}, 1}, true),
            "BodyId {\n    feature: FeatureId(\n        3,\n    ),\n    index: 1,\n}");
}

}  // namespace
}  // namespace vx::doc

#include "doc-model/edits/workspace_tools.hpp"

namespace vx::doc {
namespace {

// These enumerations come from the header included just above, and print as the bare enumerator
// with no type name in front.
TEST(TextForm, WorkspaceToolsPrintTheirNames) {
  EXPECT_EQ(text_of(FeatureTool::PressPull), "PressPull");
  EXPECT_EQ(text_of(FormTool::EraseAndFill), "EraseAndFill");
  EXPECT_EQ(text_of(FormTool::RingGrow), "RingGrow");
  EXPECT_EQ(text_of(Sketch3dTool::Project), "Project");
  EXPECT_EQ(text_of(AnalysisMode::Curvature), "Curvature");
}

}  // namespace
}  // namespace vx::doc
