// The generated round trip over the feature payloads.
#include "round_trip.hpp"

namespace vx::doc::testing {

using FeatureRecords =
    ::testing::Types<ExtrudeLimit, RevolveAxis, Primitive, SketchFeature, ExtrudeFeature, RevolveFeature,
                     PrimitiveFeature, EdgeSet, FinishFeature, ImportOptions, ImportFeature, SolidFeature,
                     FaceThickness, ShellFeature, ThreadFeature, ThickenFeature, PressPullFeature, DraftFeature,
                     SplitFeature, ScaleFeature, MoveBodyFeature, MirrorFeature, PatternDirection, PatternFeature,
                     FormFeature, RibFeature, EmbossFeature, DeleteFaceFeature, SweepFeature, LoftSection, LoftEnd,
                     LoftFeature, PipeFeature, CoilFeature, HoleStandard, HoleFeature, RemoveBodyFeature,
                     CombineFeature, SurfaceOp, Construction>;
INSTANTIATE_TYPED_TEST_SUITE_P(Features, RoundTrip, FeatureRecords);

}  // namespace vx::doc::testing
