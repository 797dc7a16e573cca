#pragma once
// The refusal of an import that would join more solids than one boolean takes, or that gives more solids
// than an import takes at all, as the application tells it from other failures.
#include <string_view>

namespace vx::features {

// Whether a feature's failure text, in either language, is one of those refusals: it stands until the
// user chooses otherwise, never switched to a new body on the user's behalf.
bool is_import_join_refusal(std::string_view text);

}  // namespace vx::features
