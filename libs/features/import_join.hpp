#pragma once
// The refusal of an import that would join more solids than one boolean takes, as the application tells
// it from other failures.
#include <string_view>

namespace vx::features {

// Whether a feature's failure text, in either language, is that refusal: it stands until the user
// chooses a new body, never switched to one on the user's behalf.
bool is_import_join_refusal(std::string_view text);

}  // namespace vx::features
