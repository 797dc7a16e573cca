// The constructions whose modules are not part of the system yet: each answers "unsupported feature".
// Building one means moving its definition out of this file.
#include "features/kind_hooks.hpp"

namespace vx::features {

namespace {
std::unexpected<FeatureError> unsupported() { return failure(unsupported_feature_text()); }
}  // namespace



Outcome<std::vector<kernel_traits::PatchGrid>> subdivided_form_patches(const doc::Cage&, std::uint32_t) { return unsupported(); }

}  // namespace vx::features
