#pragma once
// The picture of a feature in the tree, the timeline, the feature panels, the command search and the
// control server's listing: one icon name per kind, from the icon set (or the app's own icons).
#include <string_view>

namespace vx::doc {
class FeatureKind;
}

namespace vx::app {

// Never fails: a kind without a picture of its own gets "shapes". A web rib, a circular pattern, each
// construction class and each surface operation have theirs.
std::string_view feature_icon(const doc::FeatureKind& kind);

}  // namespace vx::app
