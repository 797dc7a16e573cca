#pragma once
// Names of the faces a feature produces, from the origin list of the kernel result: a face that
// continues an input face keeps its name, a generated face is named after the feature ("F12/...") and
// what generated it.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "features/topology.hpp"
#include "kernel/adapter/origins.hpp"

namespace vx::features {

using kernel::adapter::FaceOrigin;
using kernel::adapter::FaceOriginTag;
using kernel::adapter::ShapeWithOrigins;
using Names = std::span<const std::string>;

namespace naming {
struct Kept { Names input; };
struct TwoInputs { Names first; Names second; };
struct Swept { Names generators; };
struct KeptOrFixed { Names input; std::string fixed; };
struct KeptOrEnd { Names input; };
struct Prefixed { std::string prefix; };
struct Indexed { char letter = 'f'; FaceOriginTag trigger = FaceOriginTag::FromProfile; };
struct Split { Names input; };
struct SplitAny { Names input; };
struct Inner { Names input; };
struct Blend { const BodyTopology* input = nullptr; std::span<const std::int32_t> edges; };
struct Offset { Names input; };
struct Extract { Names input; };
struct ThickenPiece { std::uint64_t first_face = 0; };
struct ThickenJoined { std::uint64_t edge = 0; };
}  // namespace naming

using NamingRule = std::variant<naming::Kept, naming::TwoInputs, naming::Swept, naming::KeptOrFixed,
                                naming::KeptOrEnd, naming::Prefixed, naming::Indexed, naming::Split,
                                naming::SplitAny, naming::Inner, naming::Blend, naming::Offset, naming::Extract,
                                naming::ThickenPiece, naming::ThickenJoined>;

// n names; faces past the end of the origin list, and origins pointing past their list, get "F/new".
std::vector<std::string> name_faces(doc::FeatureId feature, std::size_t n, std::span<const FaceOrigin> origins,
                                    const NamingRule& rule);

// Reads the new shape's topology and names its faces; the topology read is the only failure.
Outcome<BodyData> make_named_body(doc::FeatureId feature, ShapeWithOrigins result, const NamingRule& rule);

// A shape with its topology read and names given by the caller, cut or padded to the faces read.
Outcome<BodyData> body_with_names(ShapeHandle shape, std::vector<std::string> names);

}  // namespace vx::features
